#pragma once
// ControlMap: the control map the game runs with (InputMap), where it is kept (input.yaml in
// the data directory), and the capture of the next press for rebinding.
//
// The options change the map through replace(), which uses it at once and writes the file, so
// a rebinding survives a restart. The device backend (SdlInput) follows revision() and, while
// a capture is asked for, hands the next matching press to deliver() instead of treating it as
// input. Headless runs and tests deliver presses themselves.
#include <optional>
#include <string>

#include "platform/core/Services.h"
#include "platform/input/InputMap.h"
#include "platform/input/Rebinding.h"

namespace heist {

class Engine;

class ControlMap final : public EngineService {
public:
    /// The ControlMap service of an engine, added (with the default controls) on first use.
    static ControlMap& install(Engine& engine);
    static ControlMap* of(Engine& engine);

    /// Reads `path` when it exists (a bad file is logged and the defaults are used); keeps the
    /// path for later writes. An empty path keeps the map in memory only.
    void load(std::string path);
    /// Writes the map to its file when the file does not exist yet (so players find it).
    void writeIfMissing();

    const InputMap& map() const { return map_; }
    const std::string& path() const { return path_; }
    /// Grows by one with every replace().
    unsigned long long revision() const { return revision_; }

    /// Uses `map` from now on and writes it to the file. False (with the fault in the error
    /// log) when the file cannot be written; the new map is used for this run anyway.
    bool replace(InputMap map);

    struct CaptureRequest {
        InputDevice device = InputDevice::Keyboard;
        bool axis = false;  ///< wait for an axis moved rather than a button pressed
    };
    /// Asks the backend for the next press of `device` (an axis when `axis`). Escape on the
    /// keyboard always ends a capture and is delivered as itself.
    void beginCapture(InputDevice device, bool axis);
    void cancelCapture() { capture_.reset(); }
    const std::optional<CaptureRequest>& capture() const { return capture_; }
    /// The backend's report: ends the capture and keeps `input` for takeCaptured(). Ignored
    /// when no capture is asked for.
    void deliver(CapturedInput input);
    /// The press delivered since the last call, if any.
    std::optional<CapturedInput> takeCaptured();

private:
    InputMap map_ = InputMap::defaults();
    std::string path_;
    unsigned long long revision_ = 0;
    std::optional<CaptureRequest> capture_;
    std::optional<CapturedInput> captured_;
};

}  // namespace heist
