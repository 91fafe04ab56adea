#pragma once
// Registers the navigation component types for scene files: NavAgent, NavMeshSettings,
// NavMeshModifier. Call once at start-up (repeat calls are harmless).
namespace heist {

void registerNavComponents();

}  // namespace heist
