#pragma once
// UiPointer: the pointer's part in the UI. Each frame, before any component runs, it reads the
// frame's pointer presses and releases in order (written by the mouse, a touch screen or a
// script), clicks a button when the pointer is pressed and released on it - the same
// UiButton::click() a headless script calls - and keeps the button under the pointer as
// hovered.
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Services.h"
#include "platform/render/UiDrawList.h"

namespace heist {

class Engine;

class UiPointer final : public EngineService {
public:
    explicit UiPointer(Engine& engine) : engine_(engine) {}

    void beginFrame() override;

    /// Clicks whatever button a pointer at `pixel` (screen pixels, origin bottom-left) would
    /// reach now. False, with `why` set, when nothing clickable is there or the button refuses.
    bool clickAt(Vec2 pixel, std::string* why = nullptr);

    const UiButton* hovered() const { return hovered_.get(); }
    const UiButton* pressed() const { return pressed_.get(); }
    /// Clicks that reached a button through the pointer (tests, diagnostics).
    int clicks() const { return clicks_; }

    /// The UiPointer service of an engine, added on first use.
    static UiPointer& install(Engine& engine);

private:
    Engine& engine_;
    UiDrawList layout_;
    Ref<UiButton> hovered_;
    Ref<UiButton> pressed_;
    int clicks_ = 0;
};

}  // namespace heist
