#pragma once
// Recording and playing back runs.
//
// ReplayRecorder is an engine service: at the start of every frame it keeps the frame's real
// duration, what changed in the named input since the last frame, the pointer's presses and
// the script actions that ran before the frame; after about every second of real time it
// keeps a hash of the game state. Install it before the first scene loads, with the header
// describing the start (seed, save, scene, content and source).
//
// ReplayPlayer runs a recording again: before each frame it feeds the recorded script actions
// and input into the engine and steps it by the recorded duration, so the same source on the
// same content reaches the same states. In verify mode it compares the state hash wherever
// the recording took one and stops at the first difference.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Services.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/StateHash.h"

namespace heist {

class Engine;

class ReplayRecorder final : public EngineService {
public:
    ReplayRecorder(Engine& engine, ReplayHeader header);

    void beginFrame() override;
    void afterGui() override;

    const ReplayFile& file() const { return file_; }
    /// Seconds of real time between two state hashes.
    double checkInterval = 1.0;

private:
    int axisIndex(const std::string& name);
    int buttonIndex(const std::string& name);

    Engine& engine_;
    ReplayFile file_;
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, bool, std::less<>> buttons_;
    Vec2 pointer_{0, 0};
    double nextCheck_ = 0;
};

/// Takes the state hash at the point of a frame where the recorder takes it (once every
/// service has had its turn, before the frame's end: destructions and scene switches come
/// after), for the player to compare. Installed by the player.
class ReplayCheckpoint final : public EngineService {
public:
    void afterGui() override;
    /// Hash during the next frame.
    bool wanted = false;
    bool taken = false;
    StateHash hash;
    Engine* engine = nullptr;
};

class ReplayPlayer {
public:
    explicit ReplayPlayer(const ReplayFile& file) : file_(file) {}

    /// Runs one recorded action line (a script line without its time); the game's runner
    /// supplies it. False when the line fails.
    using ActionRunner = std::function<bool(Engine&, const std::string& line)>;
    void setActionRunner(ActionRunner run) { run_ = std::move(run); }

    /// Feeds the next frame and steps the engine. False when the recording is over.
    bool stepFrame(Engine& engine);
    bool finished() const { return next_ >= file_.frames.size(); }
    std::size_t framesPlayed() const { return next_; }

    /// Compares the state after the last frame with the recording's hash there, if it took
    /// one. False at a difference, with `difference` saying at which frame and in what.
    bool verifyLast(Engine& engine, std::string& difference);

private:
    const ReplayFile& file_;
    ActionRunner run_;
    std::size_t next_ = 0;
    std::size_t check_ = 0;
};

/// A fingerprint of the files under a content folder: their relative paths and bytes.
std::string contentFingerprint(const std::string& contentDir);

}  // namespace heist
