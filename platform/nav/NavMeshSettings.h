#pragma once
// NavMeshSettings: the walkable settings of the scene's navigation mesh; its presence in a
// scene makes the NavMeshService build a mesh when the scene loads.
// Scene-file fields: agentRadius (0.5), agentHeight (2), maxClimb (0.4), maxSlope (45 degrees),
// cellSize (0.2), cellHeight (0.1), tileSize (128 cells), minRegionArea (2 m²), includeLayers
// (layer mask of the colliders that count; -1 = all).
#include <cstdint>

#include "platform/core/ScriptComponent.h"
#include "platform/nav/NavTypes.h"

namespace heist {

template <class T>
class TypeBuilder;

class NavMeshSettings : public ScriptComponent {
public:
    static void reflect(TypeBuilder<NavMeshSettings>& t);
    NavBuildSettings settings() const;
    std::uint32_t layerMask() const { return static_cast<std::uint32_t>(includeLayers); }

    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float maxClimb = 0.4f;
    float maxSlope = 45.f;
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    int tileSize = 128;
    float minRegionArea = 2.f;
    int includeLayers = -1;
};

/// NavMeshModifier: changes how the colliders of its object and its descendants enter the
/// navigation mesh. Scene-file fields: ignore (false: leave them out), walkable (true; false:
/// they block but are never walked on).
class NavMeshModifier : public ScriptComponent {
public:
    static void reflect(TypeBuilder<NavMeshModifier>& t);
    bool ignore = false;
    bool walkable = true;
};

}  // namespace heist
