#pragma once
#include <string>
namespace heist {
class Engine;
/// Registers every component type of the engine and the game (once per process).
void registerAllComponents();
/// Adds the engine services a game run needs (UI, audio, physics, navigation). `dataDir` holds
/// the navigation-mesh cache; empty: no cache.
void installServices(Engine& engine, const std::string& dataDir);
}  // namespace heist
