#pragma once
// Value types of the navigation service: build input, build settings, built tile data and
// debug views. No Recast or Detour type appears here.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace heist {

/// Walkable settings of a navigation mesh build (world units and degrees).
struct NavBuildSettings {
    float agentRadius = 0.5f;    ///< clearance kept from walls
    float agentHeight = 2.0f;    ///< headroom needed
    float maxClimb = 0.4f;       ///< highest step an agent walks up
    float maxSlope = 45.f;       ///< steepest walkable slope, degrees
    float cellSize = 0.2f;       ///< horizontal voxel size
    float cellHeight = 0.1f;     ///< vertical voxel size
    int tileSize = 128;          ///< tile edge in cells (the mesh is built tile by tile)
    float minRegionArea = 2.f;   ///< walkable islands smaller than this (m²) are dropped
    float maxEdgeLength = 12.f;  ///< longest polygon edge along walls
    float maxEdgeError = 1.3f;   ///< how far a simplified wall edge may stray, in cells
    int threads = 0;             ///< build threads; 0 = one per core (at most 16)
};

/// Triangles to build from, in world space. `walkable` (one per triangle, optional) marks
/// triangles that may never be walked on (obstacles only) with 0.
struct NavGeometry {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint8_t> walkable;

    void clear() {
        vertices.clear();
        indices.clear();
        walkable.clear();
    }
    /// Appends an axis-aligned box (all of it solid, its top walkable).
    void addBox(const Vec3& min, const Vec3& max, bool canWalk = true);
};

/// A built navigation mesh: the grid of tiles and each tile's Detour data.
struct NavMeshData {
    Vec3 origin{0, 0, 0};
    float tileWidth = 0;  ///< world units along x and z
    int maxTiles = 0;
    int maxPolysPerTile = 0;
    NavBuildSettings settings;
    std::vector<std::vector<unsigned char>> tiles;  ///< Detour tile blobs
};

/// One polygon of the navigation mesh, for debug views.
struct NavPolygon {
    std::vector<Vec3> vertices;  ///< convex, in order
};

}  // namespace heist
