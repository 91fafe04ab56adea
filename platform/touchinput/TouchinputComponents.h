#pragma once
// Registers the on-screen touch controls for scene files: TouchControls, TouchStick,
// TouchLookArea, TouchButton. Safe to call again.
namespace heist {

void registerTouchinputComponents();

}  // namespace heist
