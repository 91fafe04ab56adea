#pragma once
// Registers the vehicle kit's component types for scene files: CarController, CarCamera,
// DriveSwitch. Safe to call more than once.
namespace heist {

void registerCarkitComponents();

}  // namespace heist
