/*
 * Holds the engine's current input map together with the path of its file, and a one-shot slot for
 * capturing an input. load() and replace() both raise revision_, so a changed number means a new
 * map. A capture runs through beginCapture(), deliver() and takeCaptured(), in that order.
 */
#include "platform/input/ControlMap.h"

#include <filesystem>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace heist {

ControlMap& ControlMap::install(Engine& engine) {
    if (ControlMap* c = engine.service<ControlMap>()) return *c;
    auto owned = std::make_unique<ControlMap>();
    ControlMap& ref = *owned;
    engine.addService<ControlMap>(std::move(owned));
    return ref;
}

ControlMap* ControlMap::of(Engine& engine) {
    return engine.service<ControlMap>();
}

void ControlMap::load(std::string path) {
    path_ = std::move(path);
    std::error_code ec;
    // Only an existing file is read. With an empty path or a missing file the defaults are used
    // and nothing is written, which is left to writeIfMissing().
    map_ = !path_.empty() && std::filesystem::exists(path_, ec) ? InputMap::loadOrCreate(path_)
                                                                : InputMap::defaults();
    ++revision_;
}

void ControlMap::writeIfMissing() {
    std::error_code ec;
    if (path_.empty() || std::filesystem::exists(path_, ec)) return;
    std::string error;
    if (!map_.save(path_, error)) Log::warning(error);
}

bool ControlMap::replace(InputMap map) {
    map_ = std::move(map);
    ++revision_;
    if (path_.empty()) return true;
    std::string error;
    if (map_.save(path_, error)) return true;
    Log::error(error + "; the new controls hold until the game closes");
    return false;
}

void ControlMap::beginCapture(InputDevice device, bool axis) {
    capture_ = CaptureRequest{device, axis};
    // Drops an unclaimed result so takeCaptured() cannot hand out an input from an earlier
    // request.
    captured_.reset();
}

void ControlMap::deliver(CapturedInput input) {
    if (!capture_) return;
    capture_.reset();
    captured_ = std::move(input);
}

std::optional<CapturedInput> ControlMap::takeCaptured() {
    auto out = std::move(captured_);
    captured_.reset();
    return out;
}

}  // namespace heist
