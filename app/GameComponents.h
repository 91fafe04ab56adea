#pragma once
#include <string>
namespace heist {
class Engine;
/// Registers every component type of the engine and the game (once per process).
void registerAllComponents();
/// Adds the engine services a game run needs (UI, audio, physics, navigation). `dataDir` holds
/// the navigation-mesh cache; empty: no cache.
void installServices(Engine& engine, const std::string& dataDir);
/// Adds the connectivity service and the ad client: the house-ad catalogue is `contentDir`'s
/// ads/ folder; video sound tracks are kept under `dataDir` (none when it is empty).
void installAdServices(Engine& engine, const std::string& contentDir, const std::string& dataDir);
}  // namespace heist
