#pragma once
// DriveSwitch: the switch between walking and driving, for the scene's hooks to throw.
//
// Drive(): the walking objects (the player's body and camera, the on-foot HUD) go inactive, the
// driving objects (the car camera, the driving HUD) go active and the car takes the driver.
// Walk(): the other way round. Which objects are which is scene content; the game relies only
// on the car camera being active exactly while the player drives.
#include <vector>

#include "platform/core/Codecs.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class CarController;

class DriveSwitch : public ScriptComponent {
public:
    std::vector<Ref<SceneObject>> walkingObjects;
    std::vector<Ref<SceneObject>> drivingObjects;
    Ref<CarController> car;
    /// True between Drive() and Walk().
    bool driving = false;

    void Drive();
    void Walk();

    static void reflect(TypeBuilder<DriveSwitch>& t);

private:
    void apply(bool drive);
};

}  // namespace heist
