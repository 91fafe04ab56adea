/*
 * Adds each component class to the global type registry under a string equal to its class name;
 * renaming a class leaves that string unchanged.
 */
#include "platform/carkit/CarkitComponents.h"

#include "platform/carkit/CarCamera.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/DriveSwitch.h"
#include "platform/core/Registry.h"

namespace heist {

void registerCarkitComponents() {
    auto& r = TypeRegistry::global();
    r.add<CarController>("CarController");
    r.add<CarCamera>("CarCamera");
    r.add<DriveSwitch>("DriveSwitch");
}

}  // namespace heist
