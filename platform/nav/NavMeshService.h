#pragma once
// NavMeshService: the navigation mesh of the active scene (built by Recast, cached on disk) and
// the crowd (Detour) that moves the NavAgent components over it.
//
// Add one per engine:
//   engine.addService<NavMeshService>(std::make_unique<NavMeshService>(&engine, options));
// After a scene loads, a scene that holds a NavMeshSettings component gets its mesh built from
// its static geometry: every running, solid (not trigger) collider without a RigidBody on the
// settings' layers, minus objects whose NavMeshModifier says ignore; a modifier with walkable
// false keeps its colliders as obstacles that are never walked on. The build input is hashed;
// a mesh cached under that hash is loaded instead of built.
//
// Agents move at the start of every frame by the frame's game delta (so not while the time
// scale is 0); each writes its position (and, when asked, its yaw) to its object. Moving an
// agent's object from code moves the agent there (as a warp).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Services.h"
#include "platform/nav/NavTypes.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;

namespace heist {

class Engine;
class NavAgent;

enum class NavPathStatus { Complete, Partial, None };

struct NavMeshOptions {
    /// Where built meshes are cached. Empty: `dataDir`/navcache, or no cache at all when
    /// `dataDir` is empty too.
    std::string cacheDir;
    std::string dataDir;
    int initialAgentCapacity = 128;  ///< the crowd grows beyond it as needed
    bool buildOnSceneLoad = true;
};

class NavMeshService : public EngineService {
public:
    using Options = NavMeshOptions;
    enum class Source { None, Built, Cache };

    explicit NavMeshService(Engine* engine, Options options = {});
    ~NavMeshService() override;
    NavMeshService(const NavMeshService&) = delete;
    NavMeshService& operator=(const NavMeshService&) = delete;

    // ---- Building ----
    /// Builds (or loads from the cache) a mesh for this input and makes it current; agents are
    /// placed on it. False, with the reason logged (after `source`, naming where the input
    /// came from), when the input cannot be built; the previous mesh then stays.
    bool build(const NavGeometry& geometry, const NavBuildSettings& settings,
               const std::string& source = {});
    /// Gathers the scene's static geometry (see above) and builds from it.
    bool buildFromScene();
    /// The scene's build input and settings (NavMeshSettings, or defaults); false when the
    /// scene has no NavMeshSettings.
    bool gatherScene(NavGeometry& geometry, NavBuildSettings& settings) const;
    /// Drops the mesh; agents become off-mesh.
    void clear();
    bool hasNavMesh() const;
    Source lastSource() const;
    double lastBuildMilliseconds() const;
    std::uint64_t lastInputHash() const;
    const NavBuildSettings& settings() const;
    const std::string& cacheDir() const { return cacheDir_; }

    // ---- Queries ----
    /// Nearest point on the mesh within `maxDistance` of `p`.
    bool samplePosition(const Vec3& p, float maxDistance, Vec3& out);
    /// Corner points of the path from `from` to `to` (both snapped to the mesh), start and end
    /// included. Partial: the end is the reachable point nearest to `to`.
    NavPathStatus findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners);
    /// The mesh's polygons, for debug views.
    std::vector<NavPolygon> debugPolygons() const;

    // ---- Agents ----
    const std::vector<NavAgent*>& agents() const;
    /// Moves the agents by `dt` game seconds (what the frame start does).
    void updateAgents(float dt);
    int crowdCapacity() const;

    void beginFrame() override;
    void sceneLoaded() override;
    void sceneUnloading() override;

    /// The raw library objects, for tools and for measuring against them. Null without a mesh.
    dtNavMesh* detourNavMesh();
    dtNavMeshQuery* detourQuery();
    dtCrowd* detourCrowd();

    struct Impl;

private:
    friend class NavAgent;
    /// Writes an agent's mesh position (and its yaw, from `vel`) to its object.
    static void writeBack(NavAgent& a, const Vec3& pos, const Vec3& vel, float dt);
    Engine* engine_;
    Options options_;
    std::string cacheDir_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace heist
