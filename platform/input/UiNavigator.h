#pragma once
// UiNavigator: menus without a mouse. At the start of each frame (after the pointer) it hands
// the frame's presses of named buttons to the KeyShortcut components (Cancel closes a dialog,
// Pause pauses), moves a visible focus between the buttons that can be reached with the arrow
// keys, the d-pad ("Up", "Down", "Left", "Right") or a stick or WASD ("Horizontal",
// "Vertical"), and presses the focused button on "Submit".
//
// Reachable buttons are the interactable, navigable ones a pointer at their centre would hit:
// a dialog's dim backdrop hides the buttons under it. Focus starts on the first navigation or
// Submit press, at the reachable button nearest the top left, and is dropped when the pointer
// presses.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Services.h"
#include "platform/render/UiDrawList.h"

namespace heist {

class Engine;

class UiNavigator final : public EngineService {
public:
    explicit UiNavigator(Engine& engine) : engine_(engine) {}

    void beginFrame() override;

    const UiButton* focused() const { return focused_.get(); }
    /// A menu shows: some interactable, navigable button can be reached now (lays the UI out).
    [[nodiscard]] bool menuShowing();
    void setFocus(UiButton* b) { focused_ = Ref<UiButton>(b); }

    /// Holding a direction moves again after `repeatDelay` and then every `repeatInterval`
    /// (real seconds).
    float repeatDelay = 0.45f;
    float repeatInterval = 0.15f;
    /// A stick or axis beyond this counts as a direction.
    float axisThreshold = 0.5f;

    /// The UiNavigator service of an engine, added on first use.
    static UiNavigator& install(Engine& engine);

private:
    struct Candidate {
        UiButton* button;
        Vec2 centre;
    };
    std::vector<Candidate> reachable();
    Vec2 direction();
    void move(Vec2 dir, const std::vector<Candidate>& all);

    Engine& engine_;
    UiDrawList layout_;
    Ref<UiButton> focused_;
    Vec2 heldDir_{0, 0};
    double heldSince_ = 0, lastMove_ = 0;
};

}  // namespace heist
