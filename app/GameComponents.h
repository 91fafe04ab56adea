#pragma once
namespace heist {
class Engine;
/// Registers every component type of the engine and the game (once per process).
void registerAllComponents();
/// Adds the engine services a game run needs (UI, audio, physics, navigation).
void installServices(Engine& engine);
}  // namespace heist
