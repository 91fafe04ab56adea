/*
 * Shows the player's hit points as a bar and a number. Each update finds the controller, from the
 * set reference or else through the camera rig, then stretches the fill and refreshes the label.
 */
#include "platform/playerkit/PlayerHealthBar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiElement.h"

namespace heist {

void PlayerHealthBar::onUpdate() {
    PlayerController* pc = player.get();
    if (!pc)
        if (CameraRig* rig = CameraRig::main(engine()))
            if (SceneObject* p = rig->playerObj.get()) pc = p->getComponent<PlayerController>();
    if (!pc) return;
    // A maximum of 0 or less is replaced by 100 to keep the division valid.
    const float maxHp = pc->maximumHitPoints > 0 ? pc->maximumHitPoints : 100.f;
    shown_ = std::clamp(pc->hitPoints / maxHp, 0.f, 1.f);
    if (UiElement* f = fill.get()) {
        f->anchorMin.x = 0;
        f->anchorMax.x = shown_;
    }
    // Rounded up, so 0.4 hit points read as 1 and a living player does not see 0.
    const int points = static_cast<int>(std::ceil(pc->hitPoints));
    // The text is set when the whole number changes; the initial -1 lets the first value through.
    if (TextLabel* l = label.get(); l && points != shownPoints_) {
        shownPoints_ = points;
        l->setText(std::to_string(points));
    }
}

void PlayerHealthBar::reflect(TypeBuilder<PlayerHealthBar>& t) {
    t.field("player", &PlayerHealthBar::player)
        .field("fill", &PlayerHealthBar::fill)
        .field("label", &PlayerHealthBar::label);
}

}  // namespace heist
