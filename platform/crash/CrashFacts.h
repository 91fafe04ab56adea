#pragma once
// What every crash report says about the build and the game, kept where a signal handler can
// read it without allocating or locking: fixed buffers filled at start-up (the build) and
// after each frame on the main thread (the scene, the game time, the frame number).
#include <cstdint>
#include <string_view>

namespace heist::crash {

struct BuildFacts {
    char type[32] = "";          ///< CMake build type ("Release", "Debug")
    char compiler[96] = "";      ///< "GCC 12.2.0", "clang 14.0.6"
    bool sanitized = false;      ///< address and undefined-behaviour sanitizers
    char buildId[80] = "";       ///< GNU build id of the executable, hex; empty when it has none
    char executable[1024] = "";  ///< path of the running executable
};

/// Reads the build facts of this process (once; later calls do nothing). Not signal-safe.
void captureBuildFacts();
const BuildFacts& buildFacts();

/// Build id (hex) of the running executable, or empty. Not signal-safe.
void readExecutableBuildId(char* out, std::size_t capacity);

/// The game's state for reports. Setters: main thread; getters: any thread, signal-safe.
void setScene(std::string_view name);
void setGameTime(double seconds);
void setFrame(std::int64_t frame);
/// Copies the scene name into `out` (always terminated).
void copyScene(char* out, std::size_t capacity);
double gameTime();
std::int64_t frame();

}  // namespace heist::crash
