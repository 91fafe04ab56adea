#pragma once
// Start-up of a game run: the engine with every component type and service, the save in the
// data directory, the build list and the shared start-up objects, then the first scene.
#include <functional>
#include <memory>
#include <string>

namespace heist {

class Engine;

struct GameOptions {
    std::string contentDir;   ///< empty: the installed content (see defaultContentDir)
    std::string dataDir;      ///< empty: keep the engine's in-memory store (tests)
    std::string scene = "0";  ///< build index or scene name
    unsigned long long seed = 0;
    bool seeded = false;  ///< false: the default seed (kDefaultSeed), so runs repeat exactly
    /// Runs once the engine, its save and services exist, before the start-up objects and the
    /// first scene: the place to start recording a replay or to restore a save.
    std::function<void(Engine&)> beforeScene;
};

/// The seed of a run started without --seed.
inline constexpr unsigned long long kDefaultSeed = 12345;

/// The content directory next to the sources, or $HEIST_CONTENT_DIR when set.
std::string defaultContentDir();
/// $XDG_DATA_HOME/heist, else ~/.local/share/heist.
std::string defaultDataDir();
/// Creates the directory when missing (mode 0700). Empty string when it is a directory (even
/// one that cannot be written), else what is wrong.
std::string prepareDataDir(const std::string& dir);

/// Builds a ready engine with the first scene loaded. Null with `error` set on a fatal
/// start-up fault (no build list, unknown scene).
std::unique_ptr<Engine> createGame(const GameOptions& options, std::string& error);

}  // namespace heist
