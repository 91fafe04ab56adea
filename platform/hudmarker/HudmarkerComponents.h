#pragma once
// Registers HudMarker for scene files. Safe to call again.
namespace heist {

void registerHudmarkerComponents();

}  // namespace heist
