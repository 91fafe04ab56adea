#pragma once
namespace heist {
/// Registers the mission-flow component types.
void registerMissionComponents();
}  // namespace heist
