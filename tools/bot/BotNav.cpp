/*
 * Finds walking routes for the bot over the Detour navigation mesh. A route snaps both ends onto
 * the mesh, runs an A* search over the polygon graph with each step weighed by the caller's cost
 * field, then pulls the polygon corridor tight into corner points. When the goal cannot be
 * reached, the same steps lead to the polygon that came nearest to it. The mesh service is looked
 * up on each call, and without a query object snapping fails and a route comes back empty.
 */
#include "tools/bot/BotNav.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/nav/NavMeshService.h"

namespace heist {

namespace {

constexpr int kMaxCorridor = 4096;
constexpr int kMaxCorners = 1024;
constexpr int kMaxExpanded = 60000;  // polygons a search may open before it settles for partial

// What the search knows of one polygon: the cheapest cost found so far, the point where that path
// enters it, and the polygon it came from. The start's parent is 0, which ends the walk back along
// the path.
struct Node {
    float g = 0;
    Vec3 pos{0};
    dtPolyRef parent = 0;
    bool closed = false;
};

Vec3 vec(const float* v) {
    return {v[0], v[1], v[2]};
}

/// Middle of the part of `poly`'s edge `link` leads through (tile borders link sub-edges).
Vec3 portalMiddle(const dtMeshTile* tile, const dtPoly* poly, const dtLink& link) {
    const int e = link.edge;
    const Vec3 a = vec(&tile->verts[poly->verts[e] * 3]);
    const Vec3 b = vec(&tile->verts[poly->verts[(e + 1) % poly->vertCount] * 3]);
    float s = 0, t = 1;
    // Only a link across a tile border covers part of an edge; bmin and bmax give that part in
    // 255ths. With bmin 0 and bmax 51 the open part runs from 0 to 0.2, so the middle lies a tenth
    // of the way along.
    if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) {
        s = link.bmin / 255.f;
        t = link.bmax / 255.f;
    }
    return a + (b - a) * ((s + t) / 2);
}

}  // namespace

float pathLength(const std::vector<Vec3>& points) {
    float l = 0;
    for (std::size_t i = 1; i < points.size(); ++i) l += glm::distance(points[i - 1], points[i]);
    return l;
}

NavMeshService* BotNav::service() const {
    return engine_.service<NavMeshService>();
}

bool BotNav::ready() const {
    NavMeshService* s = service();
    return s && s->hasNavMesh() && s->detourQuery();
}

bool BotNav::snap(const Vec3& p, Vec3& out, float reach) const {
    NavMeshService* s = service();
    dtNavMeshQuery* q = s ? s->detourQuery() : nullptr;
    if (!q) return false;
    const float ext[3] = {reach, reach * 2, reach};
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float nearest[3];
    // The query can succeed and still find no polygon in the box, so the reference is tested as
    // well. On failure `out` is left as it was.
    if (dtStatusFailed(q->findNearestPoly(&p.x, ext, &filter, &ref, nearest)) || !ref) return false;
    out = vec(nearest);
    return true;
}

BotRoute BotNav::route(const Vec3& from, const Vec3& to, const BotCostField* cost) const {
    BotRoute r;
    NavMeshService* s = service();
    dtNavMeshQuery* q = s ? s->detourQuery() : nullptr;
    const dtNavMesh* mesh = q ? q->getAttachedNavMesh() : nullptr;
    if (!mesh) return r;
    dtQueryFilter filter;
    const float ext[3] = {2.f, 4.f, 2.f};
    dtPolyRef startRef = 0, goalRef = 0;
    float ps[3], pg[3];
    q->findNearestPoly(&from.x, ext, &filter, &startRef, ps);
    q->findNearestPoly(&to.x, ext, &filter, &goalRef, pg);
    if (!startRef || !goalRef) return r;
    const Vec3 start = vec(ps), goal = vec(pg);
    // Without a cost field the factor is 1 throughout, so cost is plain distance.
    auto factor = [cost](const Vec3& a, const Vec3& b) { return cost ? cost->factor(a, b) : 1.f; };

    // A* over polygons, each entered at the middle of its portal. Ties break on the polygon
    // id so that a search runs the same way every time.
    std::unordered_map<dtPolyRef, Node> nodes;
    using Entry = std::pair<float, dtPolyRef>;
    // std::greater puts the lowest estimate on top.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    nodes[startRef] = Node{0, start, 0, false};
    open.push({glm::distance(start, goal), startRef});
    dtPolyRef best = startRef;
    float bestH = glm::distance(start, goal);
    float goalCost = BotCostField::kBlocked;
    int expanded = 0;
    while (!open.empty() && expanded < kMaxExpanded) {
        const auto [f, ref] = open.top();
        open.pop();
        Node& n = nodes[ref];
        // A polygon is pushed again whenever a cheaper way into it turns up, so older entries for
        // it may still come up after it is closed.
        if (n.closed) continue;
        // Entries come out in rising order of estimate, so once the lowest is no better than the
        // known cost to the goal, the search can stop.
        if (f >= goalCost) break;
        n.closed = true;
        ++expanded;
        if (ref == goalRef) continue;  // the cost to the goal point was settled on arrival
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        const Vec3 here = n.pos;
        const float g = n.g;
        for (unsigned i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
            const dtLink& link = tile->links[i];
            const dtPolyRef next = link.ref;
            if (!next) continue;
            const dtMeshTile* nt = nullptr;
            const dtPoly* np = nullptr;
            mesh->getTileAndPolyByRefUnsafe(next, &nt, &np);
            if (np->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const Vec3 mid = portalMiddle(tile, poly, link);
            const float k = factor(here, mid);
            // A blocked step is dropped before the multiplication, since infinity times a zero
            // distance would give NaN.
            if (!std::isfinite(k)) continue;
            float ng = g + glm::distance(here, mid) * k;
            Vec3 at = mid;
            // Entering the goal polygon also pays for the last leg to the goal point. With g 10, a
            // portal 2 away at factor 1 and the goal 3 beyond it at factor 2, the cost is 10 + 2 +
            // 6 = 18.
            if (next == goalRef) {
                const float kg = factor(mid, goal);
                if (!std::isfinite(kg)) continue;
                ng += glm::distance(mid, goal) * kg;
                at = goal;
            }
            auto it = nodes.find(next);
            if (it != nodes.end() && (it->second.closed || it->second.g <= ng)) continue;
            nodes[next] = Node{ng, at, ref, false};
            const float h = glm::distance(at, goal);
            if (next == goalRef) goalCost = std::min(goalCost, ng);
            // Remembers the polygon entered nearest to the goal in a straight line, where a
            // partial route will end.
            if (h < bestH) {
                bestH = h;
                best = next;
            }
            open.push({ng + h, next});
        }
    }
    const bool reached = nodes.count(goalRef) && std::isfinite(goalCost);
    dtPolyRef last = reached ? goalRef : best;
    std::vector<dtPolyRef> corridor;
    for (dtPolyRef p = last; p && corridor.size() < static_cast<std::size_t>(kMaxCorridor);
         p = nodes[p].parent)
        corridor.push_back(p);
    std::reverse(corridor.begin(), corridor.end());
    float end[3];
    if (reached) {
        dtVcopy(end, pg);
    } else {
        // The straight-path query needs an end point on the corridor's last polygon, so the goal
        // is moved to the nearest point there.
        q->closestPointOnPoly(last, pg, end, nullptr);
    }
    std::vector<float> verts(static_cast<std::size_t>(kMaxCorners) * 3);
    int count = 0;
    q->findStraightPath(ps, end, corridor.data(), static_cast<int>(corridor.size()), verts.data(),
                        nullptr, nullptr, &count, kMaxCorners);
    for (int i = 0; i < count; ++i)
        r.points.push_back(vec(&verts[static_cast<std::size_t>(i) * 3]));
    if (r.points.empty()) r.points = {start};
    r.complete = reached;
    r.length = pathLength(r.points);
    // The cost was summed through portal middles while the length follows the tightened corners,
    // so the two can differ even at factor 1.
    r.cost = reached ? goalCost : nodes[last].g;
    return r;
}

}  // namespace heist
