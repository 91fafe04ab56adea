#include "platform/carkit/DriveSwitch.h"

#include "platform/carkit/CarController.h"

namespace heist {

void DriveSwitch::Drive() {
    apply(true);
}

void DriveSwitch::Walk() {
    apply(false);
}

void DriveSwitch::apply(bool drive) {
    driving = drive;
    // Off first, then on: for a moment nothing is shown rather than both views at once.
    for (const auto& o : drive ? walkingObjects : drivingObjects)
        if (o) o->setActive(false);
    for (const auto& o : drive ? drivingObjects : walkingObjects)
        if (o) o->setActive(true);
    if (CarController* c = car.get()) c->SetDriven(drive);
}

void DriveSwitch::reflect(TypeBuilder<DriveSwitch>& t) {
    t.field("walkingObjects", &DriveSwitch::walkingObjects)
        .field("drivingObjects", &DriveSwitch::drivingObjects)
        .field("car", &DriveSwitch::car)
        .field("driving", &DriveSwitch::driving)
        .op("Drive", &DriveSwitch::Drive)
        .op("Walk", &DriveSwitch::Walk);
}

}  // namespace heist
