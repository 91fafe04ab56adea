/*
 * Turns plain triangles into Detour navigation mesh tiles with Recast. buildNavMeshData checks the
 * settings and the geometry, converts world lengths to cells, sorts the triangles into a grid of
 * tiles and lets several threads run buildTile on them. Once the threads have joined, the first
 * error in tile order fails the whole build; otherwise the tiles that hold data move to the
 * output. Input without triangles succeeds with no tiles.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace heist {

void NavGeometry::addBox(const Vec3& mn, const Vec3& mx, bool canWalk) {
    auto base = static_cast<std::uint32_t>(vertices.size());
    // Bits 0, 1 and 2 of i pick the max side in x, y and z: corner 5 (binary 101) is (mx.x, mn.y,
    // mx.z).
    for (int i = 0; i < 8; ++i)
        vertices.push_back(Vec3(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z));
    // Two triangles a side, wound so that their normals point outward. Recast judges slope by the
    // upward normal, so reversing the top, 2 6 7 and 2 7 3, would make it unwalkable.
    static const std::uint32_t faces[36] = {0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2,
                                            1, 3, 7, 1, 7, 5, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    for (std::uint32_t f : faces) indices.push_back(base + f);
    // An empty list means that no triangle is barred. The first barred box fills in ones for the
    // triangles before it: after one walkable box there are 24 triangles, so 24 - 12 = 12 ones,
    // then 12 zeros.
    if (!walkable.empty() || !canWalk) {
        walkable.resize(indices.size() / 3 - 12, 1);
        walkable.insert(walkable.end(), 12, canWalk ? 1 : 0);
    }
}

namespace {

// Frees a Recast object with its own free function, so the early returns of buildTile release what
// was allocated before them.
template <class T, void (*Free)(T*)>
struct RcDeleter {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield,
                                RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using Detail = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Detour's standard filter passes a polygon only when it shares a flag bit with the include flags,
// so a polygon with flags 0 is never walked on.
constexpr unsigned short kWalkFlag = 1;

// What the tiles share, only read while the threads run. It points into the caller's geometry,
// which must stay unchanged until they have joined.
struct Job {
    const float* verts = nullptr;
    int nverts = 0;
    const std::vector<std::uint32_t>* indices = nullptr;
    const std::vector<std::uint8_t>* walkable = nullptr;
    rcConfig base{};
    float bmin[3]{}, bmax[3]{};
    float walkableHeightWorld = 0, walkableRadiusWorld = 0, walkableClimbWorld = 0;
};

/// Builds one tile; empty result for a tile with nothing walkable.
std::vector<unsigned char> buildTile(const Job& job, int tx, int ty, const std::vector<int>& tris,
                                     std::string& error) {
    // A copy for this tile, since other threads read job.base at the same time.
    rcConfig cfg = job.base;
    const float tw = static_cast<float>(cfg.tileSize) * cfg.cs;
    // tx counts along x and ty along z, while y spans the whole level. With 64 cells of 0.25 a
    // tile is 16 wide, so tx 2 starts 32 past the level's minimum.
    cfg.bmin[0] = job.bmin[0] + static_cast<float>(tx) * tw;
    cfg.bmin[1] = job.bmin[1];
    cfg.bmin[2] = job.bmin[2] + static_cast<float>(ty) * tw;
    cfg.bmax[0] = cfg.bmin[0] + tw;
    cfg.bmax[1] = job.bmax[1];
    cfg.bmax[2] = cfg.bmin[2] + tw;
    // Geometry around the tile is voxelised too, so that walls just outside it still count at its
    // edge. The contour step leaves this margin out again.
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] -= border;
    cfg.bmin[2] -= border;
    cfg.bmax[0] += border;
    cfg.bmax[2] += border;
    // An empty result with no error means a tile to leave out, not a failure.
    if (tris.empty()) return {};

    rcContext ctx(false);
    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        error = "out of memory for a heightfield";
        return {};
    }
    // Triangles of this tile, with their walkable marks.
    std::vector<int> local(tris.size() * 3);
    std::vector<unsigned char> areas(tris.size(), 0);
    for (std::size_t i = 0; i < tris.size(); ++i)
        for (int k = 0; k < 3; ++k)
            local[i * 3 + static_cast<std::size_t>(k)] = static_cast<int>((
                *job.indices)[static_cast<std::size_t>(tris[i]) * 3 + static_cast<std::size_t>(k)]);
    const int nt = static_cast<int>(tris.size());
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, job.verts, job.nverts, local.data(), nt,
                            areas.data());
    // Must follow the slope test, which sets the marks; this can only take walkability away. A
    // barred triangle is still rasterised, so it stays an obstacle.
    if (!job.walkable->empty())
        for (std::size_t i = 0; i < tris.size(); ++i)
            if (!(*job.walkable)[static_cast<std::size_t>(tris[i])]) areas[i] = RC_NULL_AREA;
    if (!rcRasterizeTriangles(&ctx, job.verts, job.nverts, local.data(), areas.data(), nt, *solid,
                              cfg.walkableClimb)) {
        error = "rasterisation failed";
        return {};
    }
    // The order counts: the first filter can make low obstacles walkable, and the next two then
    // remove ledges and places without headroom, also among those.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Compact chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "compact heightfield failed";
        return {};
    }
    // No later step reads the solid field, and freeing it now lowers the peak when several tiles
    // are built at once.
    solid.reset();
    // Pulls the walkable area back from walls and edges by the agent's radius, so that the mesh
    // describes where its centre may be.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        error = "erosion failed";
        return {};
    }
    // The watershed partition reads the distance field, so that has to be built first.
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "region partition failed";
        return {};
    }
    Contours cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "contours failed";
        return {};
    }
    if (cset->nconts == 0) return {};
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "polygon mesh failed";
        return {};
    }
    Detail dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        error = "detail mesh failed";
        return {};
    }
    if (pmesh->npolys == 0) return {};
    // Vertex indices have 16 bits and 0xffff stands for none, so a tile can hold at most 65534
    // vertices.
    if (pmesh->nverts >= 0xffff) {
        error = "a tile has too many vertices; use a smaller tileSize";
        return {};
    }
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = job.walkableHeightWorld;
    p.walkableRadius = job.walkableRadiusWorld;
    p.walkableClimb = job.walkableClimbWorld;
    p.tileX = tx;
    p.tileY = ty;
    p.tileLayer = 0;
    // Taken from the polygon mesh, not from cfg, whose bounds still include the border.
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "Detour tile creation failed";
        return {};
    }
    // Detour's buffer must go back through dtFree; the copy gives the caller bytes it owns.
    std::vector<unsigned char> out(data, data + size);
    dtFree(data);
    return out;
}

// Returns the first problem found, or an empty string. It has to pass before the cell sizes are
// used as divisors.
std::string checkSettings(const NavBuildSettings& s) {
    // The finite test matters for NaN, which a comparison such as v < 0 would let through.
    auto pos = [](float v) { return std::isfinite(v) && v > 0; };
    if (!pos(s.agentRadius)) return "agentRadius must be > 0";
    if (!pos(s.agentHeight)) return "agentHeight must be > 0";
    if (!std::isfinite(s.maxClimb) || s.maxClimb < 0) return "maxClimb must be >= 0";
    if (!std::isfinite(s.maxSlope) || s.maxSlope < 0 || s.maxSlope >= 90)
        return "maxSlope must be in [0, 90)";
    if (!pos(s.cellSize) || s.cellSize < 0.01f) return "cellSize must be at least 0.01";
    if (!pos(s.cellHeight) || s.cellHeight < 0.01f) return "cellHeight must be at least 0.01";
    if (s.tileSize < 16 || s.tileSize > 1024) return "tileSize must be 16 to 1024 cells";
    if (!std::isfinite(s.minRegionArea) || s.minRegionArea < 0) return "minRegionArea must be >= 0";
    return {};
}

}  // namespace

bool buildNavMeshData(const NavGeometry& g, const NavBuildSettings& s, NavMeshData& out,
                      std::string& error) {
    // Reset first, so a failed build leaves no tiles of an earlier one behind.
    out = NavMeshData{};
    out.settings = s;
    if (std::string e = checkSettings(s); !e.empty()) {
        error = e;
        return false;
    }
    if (g.indices.size() % 3 != 0) {
        error = "index count is not a multiple of 3";
        return false;
    }
    const std::size_t ntris = g.indices.size() / 3;
    if (!g.walkable.empty() && g.walkable.size() != ntris) {
        error = "walkable marks do not match the triangle count";
        return false;
    }
    // The indices are used unchecked from here on, by this function and by Recast.
    for (std::uint32_t i : g.indices)
        if (i >= g.vertices.size()) {
            error = "triangle index " + std::to_string(i) + " is out of range";
            return false;
        }
    // A level without triangles is valid. Past this point there is at least one vertex, because
    // the indices were in range, so vertices[0] exists.
    if (ntris == 0) return true;
    if (g.vertices.size() > static_cast<std::size_t>(1) << 30) {
        error = "too many vertices";
        return false;
    }

    Job job;
    // Recast reads the vertices as one run of floats, which needs Vec3 to be exactly three packed
    // floats.
    job.verts = &g.vertices[0].x;
    job.nverts = static_cast<int>(g.vertices.size());
    job.indices = &g.indices;
    job.walkable = &g.walkable;
    rcCalcBounds(job.verts, job.nverts, job.bmin, job.bmax);
    for (float v : job.bmin)
        if (!std::isfinite(v)) {
            error = "a vertex is not finite";
            return false;
        }

    rcConfig& c = job.base;
    c.cs = s.cellSize;
    c.ch = s.cellHeight;
    c.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so the agent is never taken for smaller or
    // more able than it is. With cells 0.2 high, a height of 1.9 becomes 10 cells and a climb of
    // 0.5 becomes 2.
    c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(s.maxClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
    c.maxEdgeLen = static_cast<int>(s.maxEdgeLength / c.cs);
    c.maxSimplificationError = s.maxEdgeError;
    // World area to cells: 2 square units with cells of 0.25 are 2 / 0.0625 = 32 cells.
    c.minRegionArea = static_cast<int>(s.minRegionArea / (c.cs * c.cs));
    c.mergeRegionArea = 400;
    c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    c.tileSize = s.tileSize;
    // Erosion also eats inward from the outer edge of the padded field, by the walkable radius;
    // three more cells keep it away from the tile. A radius of 2 gives a border of 5, and a
    // 64-cell tile a width of 74.
    c.borderSize = c.walkableRadius + 3;
    c.width = c.tileSize + c.borderSize * 2;
    c.height = c.tileSize + c.borderSize * 2;
    c.detailSampleDist = c.cs * 6;
    c.detailSampleMaxError = c.ch;
    // Back to world units from the rounded cells, so the tiles carry the sizes they were built
    // with: a height of 2 with cells of 0.3 is 7 cells, thus 2.1.
    job.walkableHeightWorld = static_cast<float>(c.walkableHeight) * c.ch;
    job.walkableRadiusWorld = static_cast<float>(c.walkableRadius) * c.cs;
    job.walkableClimbWorld = static_cast<float>(c.walkableClimb) * c.ch;

    const float tw = static_cast<float>(c.tileSize) * c.cs;
    // A level 50 long with tiles of 16 needs 3.125, so 4. The max keeps one tile for a level
    // without extent.
    const int tilesX = std::max(1, static_cast<int>(std::ceil((job.bmax[0] - job.bmin[0]) / tw)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((job.bmax[2] - job.bmin[2]) / tw)));
    const long long tileCount = static_cast<long long>(tilesX) * tilesZ;
    // Ends at the smallest power of two that holds the tiles: 12 tiles give 4 bits, room for 16.
    int tileBits = 0;
    while ((1ll << tileBits) < tileCount) ++tileBits;
    if (tileBits > 14) {
        error = "the level needs " + std::to_string(tileCount) +
                " tiles (at most 16384); raise tileSize or cellSize";
        return false;
    }
    out.origin = Vec3(job.bmin[0], job.bmin[1], job.bmin[2]);
    out.tileWidth = tw;
    out.maxTiles = 1 << tileBits;
    // Tile and polygon numbers share 22 bits of a 32-bit Detour reference. With 4 tile bits, 18
    // remain, or 262144 polygons a tile; at the limit of 14, 8 remain, or 256.
    out.maxPolysPerTile = 1 << (22 - tileBits);

    // Bucket triangles by the tiles their bounds (plus the border) touch.
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(tileCount));
    // Has to equal the border in buildTile, or triangles just outside a tile would be missing from
    // its margin.
    const float border = static_cast<float>(c.borderSize) * c.cs;
    for (std::size_t t = 0; t < ntris; ++t) {
        const Vec3& a = g.vertices[g.indices[t * 3]];
        const Vec3& b = g.vertices[g.indices[t * 3 + 1]];
        const Vec3& d = g.vertices[g.indices[t * 3 + 2]];
        float minx = std::min({a.x, b.x, d.x}) - border, maxx = std::max({a.x, b.x, d.x}) + border;
        float minz = std::min({a.z, b.z, d.z}) - border, maxz = std::max({a.z, b.z, d.z}) + border;
        // A triangle can fall into several tiles: with tiles of 16 and a border of 1, x from 15.5
        // to 18 widens to 14.5 to 19 and touches tiles 0 and 1. The clamp catches indices that the
        // border pushes off the grid.
        int x0 = std::clamp(static_cast<int>(std::floor((minx - job.bmin[0]) / tw)), 0, tilesX - 1);
        int x1 = std::clamp(static_cast<int>(std::floor((maxx - job.bmin[0]) / tw)), 0, tilesX - 1);
        int z0 = std::clamp(static_cast<int>(std::floor((minz - job.bmin[2]) / tw)), 0, tilesZ - 1);
        int z1 = std::clamp(static_cast<int>(std::floor((maxz - job.bmin[2]) / tw)), 0, tilesZ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                buckets[static_cast<std::size_t>(z) * static_cast<std::size_t>(tilesX) +
                        static_cast<std::size_t>(x)]
                    .push_back(static_cast<int>(t));
    }

    // Sized before the threads start. A thread writes only to the slots of tiles it took, so no
    // lock is needed and the output order does not depend on timing.
    std::vector<std::vector<unsigned char>> results(static_cast<std::size_t>(tileCount));
    std::vector<std::string> errors(static_cast<std::size_t>(tileCount));
    std::atomic<long long> next{0};
    auto work = [&] {
        // fetch_add hands out each tile once. Tiles are numbered row by row: with 4 across, number
        // 6 is x 2, z 1.
        for (long long i; (i = next.fetch_add(1)) < tileCount;) {
            auto ui = static_cast<std::size_t>(i);
            results[ui] = buildTile(job, static_cast<int>(i % tilesX), static_cast<int>(i / tilesX),
                                    buckets[ui], errors[ui]);
        }
    };
    // hardware_concurrency may return 0 when the count is unknown.
    unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    int threads = s.threads > 0 ? s.threads : static_cast<int>(std::min(hw, 16u));
    threads = static_cast<int>(std::min<long long>(threads, tileCount));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too; with one thread the pool stays empty.
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    for (std::size_t i = 0; i < errors.size(); ++i)
        if (!errors[i].empty()) {
            error = "tile " + std::to_string(i % static_cast<std::size_t>(tilesX)) + "," +
                    std::to_string(i / static_cast<std::size_t>(tilesX)) + ": " + errors[i];
            return false;
        }
    // Leaving out empty tiles loses no positions, since each tile's data carries its own grid
    // coordinates.
    for (auto& r : results)
        if (!r.empty()) out.tiles.push_back(std::move(r));
    return true;
}

}  // namespace heist
