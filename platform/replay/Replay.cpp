#include "platform/replay/Replay.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Engine.h"
#include "platform/replay/StateHash.h"

namespace heist {

// ---- Recording ----

ReplayRecorder::ReplayRecorder(Engine& engine, ReplayHeader header) : engine_(engine) {
    file_.header = std::move(header);
    nextCheck_ = engine.time().realTime + checkInterval;
}

int ReplayRecorder::axisIndex(const std::string& name) {
    auto it = std::find(file_.axisNames.begin(), file_.axisNames.end(), name);
    if (it != file_.axisNames.end()) return static_cast<int>(it - file_.axisNames.begin());
    file_.axisNames.push_back(name);
    return static_cast<int>(file_.axisNames.size() - 1);
}

int ReplayRecorder::buttonIndex(const std::string& name) {
    auto it = std::find(file_.buttonNames.begin(), file_.buttonNames.end(), name);
    if (it != file_.buttonNames.end()) return static_cast<int>(it - file_.buttonNames.begin());
    file_.buttonNames.push_back(name);
    return static_cast<int>(file_.buttonNames.size() - 1);
}

void ReplayRecorder::beginFrame() {
    // Runs inside the frame, after time advanced: the input is what this frame sees.
    ReplayFrame f;
    f.realDelta = engine_.time().realDelta;
    const Input& in = engine_.input();
    in.visit(
        [&](const std::string& name, float v) {
            auto it = axes_.find(name);
            if (it == axes_.end() || it->second != v) {
                f.axes.emplace_back(axisIndex(name), v);
                axes_[name] = v;
            }
        },
        [&](const std::string& name, bool held) {
            auto it = buttons_.find(name);
            if (it == buttons_.end() ? held : it->second != held) {
                f.buttons.emplace_back(buttonIndex(name), held);
                buttons_[name] = held;
            }
        });
    for (const Input::PointerEvent& e : in.pointerEvents())
        f.pointer.push_back({e.position, e.pressed});
    if (in.pointer() != pointer_) {
        f.moved = true;
        f.pointerAt = in.pointer();
        pointer_ = in.pointer();
    }
    f.actions = engine_.takeScriptActions();
    file_.frames.push_back(std::move(f));
}

// At the end of the frame's work, after every service's end-of-update step (a service added
// after the recorder, such as the HUD markers' placement, has had its turn), so the hash is of
// the state the player checks once the frame is over.
void ReplayRecorder::afterGui() {
    if (engine_.time().realTime + 1e-9 < nextCheck_) return;
    nextCheck_ += checkInterval;
    StateHash h = hashGameState(engine_);
    ReplayCheck c;
    c.frame = file_.frames.size();
    c.hash = h.total;
    c.parts = std::move(h.parts);
    file_.checks.push_back(std::move(c));
}

// ---- Playback ----

void ReplayCheckpoint::afterGui() {
    if (!wanted || !engine) return;
    wanted = false;
    hash = hashGameState(*engine);
    taken = true;
}

bool ReplayPlayer::stepFrame(Engine& engine) {
    if (finished()) return false;
    const ReplayFrame& f = file_.frames[next_];
    // The recording hashed some frames from inside the frame: so does the playback, at the
    // same point (a scene switch or a destruction at the frame's end must not count).
    ReplayCheckpoint* cp = engine.service<ReplayCheckpoint>();
    if (!cp) cp = &engine.addService<ReplayCheckpoint>(std::make_unique<ReplayCheckpoint>());
    cp->engine = &engine;
    cp->taken = false;
    while (check_ < file_.checks.size() && file_.checks[check_].frame < next_ + 1) ++check_;
    cp->wanted = check_ < file_.checks.size() && file_.checks[check_].frame == next_ + 1;
    // The script actions first, as the recorded run's runner did before the frame; then the
    // input as the frame saw it (actions such as `axis` set it too, which changes nothing).
    for (const std::string& line : f.actions)
        if (run_) run_(engine, line);
    Input& in = engine.input();
    for (const auto& [i, v] : f.axes) in.setAxis(file_.axisNames[static_cast<std::size_t>(i)], v);
    for (const auto& [i, held] : f.buttons)
        in.setButton(file_.buttonNames[static_cast<std::size_t>(i)], held);
    for (const auto& p : f.pointer) in.setPointer(p.at, p.pressed);
    if (f.moved) in.setPointer(f.pointerAt, in.pointerPressed());
    engine.step(static_cast<double>(f.realDelta));
    ++next_;
    return true;
}

bool ReplayPlayer::verifyLast(Engine& engine, std::string& difference) {
    while (check_ < file_.checks.size() && file_.checks[check_].frame < next_) ++check_;
    if (check_ >= file_.checks.size() || file_.checks[check_].frame != next_) return true;
    const ReplayCheck& want = file_.checks[check_++];
    const ReplayCheckpoint* cp = engine.service<ReplayCheckpoint>();
    StateHash got = cp && cp->taken ? cp->hash : hashGameState(engine);
    if (got.total == want.hash) return true;
    char at[96];
    std::snprintf(at, sizeof at, "tick %" PRIu64 " (%.3f s of game time): ", want.frame,
                  engine.time().gameTime);
    difference = at;
    std::string what;
    auto find = [](const std::vector<std::pair<std::string, std::uint64_t>>& parts,
                   const std::string& name) {
        return std::find_if(parts.begin(), parts.end(),
                            [&name](const auto& p) { return p.first == name; });
    };
    for (const auto& part : want.parts) {
        auto it = find(got.parts, part.first);
        if (it == got.parts.end())
            what += (what.empty() ? "" : ", ") + part.first + " is missing";
        else if (it->second != part.second)
            what += (what.empty() ? "" : ", ") + part.first + " differs";
    }
    for (const auto& part : got.parts)
        if (find(want.parts, part.first) == want.parts.end())
            what += (what.empty() ? "" : ", ") + part.first + " is new";
    difference += what.empty() ? "the state differs" : what;
    return false;
}

std::string contentFingerprint(const std::string& contentDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(contentDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), contentDir).generic_string());
    std::sort(files.begin(), files.end());
    Fnv64 h;
    for (const auto& rel : files) {
        h.text(rel);
        std::ifstream in(fs::path(contentDir) / rel, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        h.text(bytes);
    }
    char out[32];
    std::snprintf(out, sizeof out, "%016" PRIx64, h.digest());
    return out;
}

}  // namespace heist
