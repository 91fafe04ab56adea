/*
 * Binds the scene-file fields of the two navigation components to their members and copies the
 * mesh settings into the plain struct that a mesh build takes.
 */
#include "platform/nav/NavMeshSettings.h"

#include "platform/core/Codecs.h"

namespace heist {

void NavMeshSettings::reflect(TypeBuilder<NavMeshSettings>& t) {
    t.field("agentRadius", &NavMeshSettings::agentRadius)
        .range(0, 100)
        .field("agentHeight", &NavMeshSettings::agentHeight)
        .range(0, 100)
        .field("maxClimb", &NavMeshSettings::maxClimb)
        .range(0, 100)
        .field("maxSlope", &NavMeshSettings::maxSlope)
        .range(0, 90)
        .field("cellSize", &NavMeshSettings::cellSize)
        .range(0.01, 10)
        .field("cellHeight", &NavMeshSettings::cellHeight)
        .range(0.01, 10)
        .field("tileSize", &NavMeshSettings::tileSize)
        .range(1, 4096)
        .field("minRegionArea", &NavMeshSettings::minRegionArea)
        .range(0, 10000)
        .field("includeLayers", &NavMeshSettings::includeLayers);
}

NavBuildSettings NavMeshSettings::settings() const {
    // Starts from the defaults of NavBuildSettings, so the values that have no field here keep
    // them: maxEdgeLength 12, maxEdgeError 1.3 and threads 0. The layer mask is not part of the
    // result; callers read it through layerMask().
    NavBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.maxClimb = maxClimb;
    s.maxSlope = maxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    s.minRegionArea = minRegionArea;
    return s;
}

void NavMeshModifier::reflect(TypeBuilder<NavMeshModifier>& t) {
    t.field("ignore", &NavMeshModifier::ignore).field("walkable", &NavMeshModifier::walkable);
}

}  // namespace heist
