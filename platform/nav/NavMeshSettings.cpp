#include "platform/nav/NavMeshSettings.h"

#include "platform/core/Codecs.h"

namespace heist {

void NavMeshSettings::reflect(TypeBuilder<NavMeshSettings>& t) {
    t.field("agentRadius", &NavMeshSettings::agentRadius)
        .field("agentHeight", &NavMeshSettings::agentHeight)
        .field("maxClimb", &NavMeshSettings::maxClimb)
        .field("maxSlope", &NavMeshSettings::maxSlope)
        .field("cellSize", &NavMeshSettings::cellSize)
        .field("cellHeight", &NavMeshSettings::cellHeight)
        .field("tileSize", &NavMeshSettings::tileSize)
        .field("minRegionArea", &NavMeshSettings::minRegionArea)
        .field("includeLayers", &NavMeshSettings::includeLayers);
}

NavBuildSettings NavMeshSettings::settings() const {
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
