#pragma once
// A replay: everything a run needs to happen again exactly - the seed, the save it started
// from, the scene, the content and source it ran on - and, frame by frame, the frame's real
// duration, the input that changed and the script actions that ran, with a hash of the game
// state taken about every second.
//
// The file is text, one record a line, numbers in hexadecimal floating point so every value
// reads back bit for bit:
//
//   heist-replay 1
//   seed 7 | content <hex> | revision <text> | scene gameplay      (one per line)
//   save int TotalCoinsEarned 500   /   save float Vol 0x1p+0   /   save string Key <escaped>
//   name axis Horizontal            (axis 0, 1, ... and button 0, 1, ... in order of mention)
//   f <realDelta> [a <axis> <value>] [b <button> 0|1] [p <x> <y> 0|1] [m <x> <y>] [s <action>]
//   c <frame> <hash> [<part>=<hash> ...]
//   end
//
// Strings are escaped (\n, \\, \s for a blank) so every record stays on its line. A file that
// does not follow this is refused with its line number.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SettingsStore.h"

namespace heist {

struct ReplayHeader {
    std::uint64_t seed = 0;
    std::string contentHash;
    std::string revision;
    std::string scene;                       ///< the scene the run started in
    std::vector<SettingsStore::Entry> save;  ///< the save at the start
};

struct ReplayFrame {
    float realDelta = 0;  ///< seconds, as the engine was stepped (already within its clamp)
    std::vector<std::pair<int, float>> axes;    ///< axis index, new value
    std::vector<std::pair<int, bool>> buttons;  ///< button index, now held
    struct Press {
        Vec2 at;
        bool pressed;
    };
    std::vector<Press> pointer;  ///< presses and releases, in order
    bool moved = false;          ///< the pointer moved without a press or release
    Vec2 pointerAt{0, 0};
    std::vector<std::string> actions;  ///< script lines that ran before the frame ("click X")
};

struct ReplayCheck {
    std::uint64_t frame = 0;  ///< taken after this frame (1-based, as Time::frame)
    std::uint64_t hash = 0;
    std::vector<std::pair<std::string, std::uint64_t>> parts;  ///< per part of the state
};

struct ReplayFile {
    ReplayHeader header;
    std::vector<std::string> axisNames, buttonNames;
    std::vector<ReplayFrame> frames;
    std::vector<ReplayCheck> checks;

    /// Writes the file (to a temporary name, then renamed). False with `error` on failure.
    bool save(const std::string& path, std::string& error) const;
    std::string toText() const;
    /// Reads a file; nothing, with `error` as "file:line: what", when it is not a replay.
    static std::optional<ReplayFile> load(const std::string& path, std::string& error);
    static std::optional<ReplayFile> parse(const std::string& text, const std::string& name,
                                           std::string& error);
};

}  // namespace heist
