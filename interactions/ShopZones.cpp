/*
 * Shows shop interface objects when something tagged "Player" enters a trigger. Neither zone keeps
 * any state of its own, so entering again simply applies the same switches.
 */
#include "interactions/ShopZones.h"

#include "frontend/FieldCheck.h"

namespace heist {

void PawnShopEnterExit::onTriggerEnter(SceneObject& other) {
    if (!other.compareTag("Player")) return;
    setShown(activePanel, true, *this, "activePanel");
    setShown(activeButtons, true, *this, "activeButtons");
    // Hidden on arrival, and nothing in this class shows it again.
    setShown(offNavigate, false, *this, "offNavigate");
}

void PawnShopEnterExit::reflect(TypeBuilder<PawnShopEnterExit>& t) {
    t.field("activePanel", &PawnShopEnterExit::activePanel)
        .field("activeButtons", &PawnShopEnterExit::activeButtons)
        .field("offNavigate", &PawnShopEnterExit::offNavigate);
}

void WeaponStoreEnterExit::onTriggerEnter(SceneObject& other) {
    if (!other.compareTag("Player")) return;
    setShown(activePanel, true, *this, "activePanel");
    setShown(activeButtons, true, *this, "activeButtons");
}

void WeaponStoreEnterExit::onTriggerExit(SceneObject& other) {
    // The tag test keeps the panel open when some other object, such as an untagged car, leaves
    // the zone.
    if (other.compareTag("Player")) setShown(activePanel, false, *this, "activePanel");
}

void WeaponStoreEnterExit::reflect(TypeBuilder<WeaponStoreEnterExit>& t) {
    t.field("activePanel", &WeaponStoreEnterExit::activePanel)
        .field("activeButtons", &WeaponStoreEnterExit::activeButtons);
}

}  // namespace heist
