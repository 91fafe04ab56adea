#pragma once
// The Detour side of NavMeshService; private to platform/nav.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "platform/nav/NavMeshService.h"

namespace heist {

struct NavMeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

struct NavMeshService::Impl {
    std::unique_ptr<dtNavMesh, NavMeshFree> mesh;
    std::unique_ptr<dtNavMeshQuery, NavMeshFree> query;
    std::unique_ptr<dtCrowd, NavMeshFree> crowd;
    dtQueryFilter filter;
    int capacity = 0;
    int tileCount = 0;
    NavBuildSettings settings;
    Source source = Source::None;
    double buildMs = 0;
    std::uint64_t hash = 0;
    std::vector<NavAgent*> agents;  // non-owning: registered while they run

    /// Half size of the box searched around an agent's position to place it.
    static void placementExtents(const NavAgent& a, float out[3]);
    bool install(const NavMeshData& data, std::string& error);
    void makeCrowd(int capacity);
    /// Puts the agent into the crowd at `pos` (snapped); false when no mesh is near.
    bool place(NavAgent& a, const Vec3& pos);
    void unplace(NavAgent& a);
    void params(const NavAgent& a, dtCrowdAgentParams& p) const;
    /// Records the agent's object transform as the service leaves it.
    static void remember(NavAgent& a);
    /// True when the object was moved by someone else since `remember`.
    static bool movedElsewhere(const NavAgent& a);
    /// Full corner list of an agent's corridor.
    void corners(const NavAgent& a, std::vector<Vec3>& out);
    /// A direct agent's path to `target` (on the mesh); false when there is none at all.
    bool directPath(NavAgent& a, const Vec3& target);
    /// Moves a direct agent by `dt` seconds along its path.
    void stepDirect(NavAgent& a, float dt);
};

}  // namespace heist
