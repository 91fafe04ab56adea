#pragma once
// PlayerHealthBar: the HUD's hit-points bar. `fill` (a UI element inside the bar) is
// stretched from the bar's left edge to hitPoints / maximumHitPoints of the player's
// controller (the player of the main camera's rig when `player` is unset); `label`, when set,
// shows the whole hit points.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerController;
class TextLabel;
class UiElement;

class PlayerHealthBar : public ScriptComponent {
public:
    Ref<PlayerController> player;
    Ref<UiElement> fill;
    Ref<TextLabel> label;

    /// Share of the hit points shown, 0 .. 1.
    [[nodiscard]] float shown() const { return shown_; }

    void onUpdate() override;
    static void reflect(TypeBuilder<PlayerHealthBar>& t);

private:
    float shown_ = 1;
    int shownPoints_ = -1;
};

}  // namespace heist
