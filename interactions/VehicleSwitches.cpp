/*
 * Shows or hides one scene object in answer to engine callbacks: entering and leaving a volume, or
 * being enabled.
 */
#include "interactions/VehicleSwitches.h"

#include "frontend/FieldCheck.h"

namespace heist {

void SwitchToCarKit::onTriggerEnter(SceneObject& other) {
    if (other.compareTag("Player")) setShown(switchtoCarKit, true, *this, "switchtoCarKit");
}

void SwitchToCarKit::onTriggerExit(SceneObject& other) {
    if (other.compareTag("Player")) setShown(switchtoCarKit, false, *this, "switchtoCarKit");
}

void SwitchToCarKit::reflect(TypeBuilder<SwitchToCarKit>& t) {
    t.field("switchtoCarKit", &SwitchToCarKit::switchtoCarKit);
}

void carExit::onEnable() {
    // Tied to enabling rather than creation, so it runs again whenever the object is switched back
    // on.
    setShown(button, false, *this, "button");
}

void carExit::reflect(TypeBuilder<carExit>& t) {
    t.field("button", &carExit::button);
}

}  // namespace heist
