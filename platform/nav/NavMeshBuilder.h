#pragma once
// Builds navigation mesh tiles with Recast from world-space triangles. Tiles are built on
// worker threads that touch nothing but their own data; the call returns when all are done.
#include <string>

#include "platform/nav/NavTypes.h"

namespace heist {

/// Builds `out` from `geometry`. False, with `error` set, when the input is unusable or Recast
/// fails; an input with nothing walkable gives an empty mesh (true, no tiles).
bool buildNavMeshData(const NavGeometry& geometry, const NavBuildSettings& settings,
                      NavMeshData& out, std::string& error);

}  // namespace heist
