/*
 * Owns one Detour mesh with its query and crowd, and walks the registered agents over it. A build
 * takes tiles from the disk cache or the builder, install swaps them in, and makeCrowd places the
 * agents again. Agents with avoidance quality 0 follow a stored list of corners in stepDirect,
 * while the others are simulated by the Detour crowd; both kinds end in writeBack, which moves the
 * scene object. The transform state recorded there lets the next updateAgents tell its own moves
 * from those made by other code. Crowd and query point into the mesh, so they must be released
 * before it.
 */
#include "platform/nav/NavMeshService.h"

#include <DetourCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavInternal.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/physics/Collider.h"
#include "platform/physics/TransformKey.h"

namespace heist {

namespace {

constexpr int kQueryNodes = 8192;
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 512;
// Half sizes of the search box around a path's end points: each may lie up to 2 units sideways and
// 4 units above or below the mesh.
const float kPathExtents[3] = {2.f, 4.f, 2.f};

// Fills crowd slots 0 to 3 with rising sampling effort. The weights are copied once from slot 0
// before the loop overwrites it, so the four presets differ only in their sampling pattern. params
// picks the slot from the agent's quality.
void setAvoidance(dtCrowd& c) {
    dtObstacleAvoidanceParams p;
    std::memcpy(&p, c.getObstacleAvoidanceParams(0), sizeof p);
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        c.setObstacleAvoidanceParams(i, &p);
    }
}

/// Distance along the agent's corners to the end of its path, or -1 when the end is beyond
/// the corners it knows.
float distanceToEnd(const dtCrowdAgent& ag) {
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return -1;
    // The crowd keeps only the next few corners. Without the end flag on the last one, the sum
    // would stop short and an agent could brake or arrive too early.
    if (ag.ncorners > 0 && !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1;
    float d = 0;
    const float* prev = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        const float* corner = ag.cornerVerts + static_cast<std::ptrdiff_t>(i) * 3;
        d += dtVdist(prev, corner);
        prev = corner;
    }
    return d;
}

// Heading about the Y axis from the rotated +Z axis: facing +Z gives 0 and facing +X gives pi/2.
// writeBack measures velocity the same way, so the two angles can be subtracted.
float yawOf(const Quat& q) {
    Vec3 f = q * Vec3(0, 0, 1);
    return std::atan2(f.x, f.z);
}

}  // namespace

// ---- Impl ----

void NavMeshService::Impl::placementExtents(const NavAgent& a, float out[3]) {
    // The floors keep the search box usable for tiny agents: a radius of 0.1 would give 0.2 and is
    // raised to 0.5.
    float r = std::max(a.radius() * 2, 0.5f);
    out[0] = r;
    out[1] = std::max(a.height(), 1.f);
    out[2] = r;
}

// Prepares the new mesh and query on the side and touches the current ones only when both are
// ready. A false return therefore leaves the old navigation running.
bool NavMeshService::Impl::install(const NavMeshData& data, std::string& error) {
    std::unique_ptr<dtNavMesh, NavMeshFree> m(dtAllocNavMesh());
    dtNavMeshParams p{};
    p.orig[0] = data.origin.x;
    p.orig[1] = data.origin.y;
    p.orig[2] = data.origin.z;
    p.tileWidth = p.tileHeight = data.tileWidth > 0 ? data.tileWidth : 1.f;
    p.maxTiles = std::max(1, data.maxTiles);
    p.maxPolys = std::max(1, data.maxPolysPerTile);
    if (!m || dtStatusFailed(m->init(&p))) {
        error = "cannot set up the mesh (tile grid too large)";
        return false;
    }
    for (const auto& t : data.tiles) {
        // The mesh needs a buffer it can own and write its links into. A copy keeps the tiles in
        // `data` as built, and build saves them to the cache after this call.
        auto* buf = static_cast<unsigned char*>(dtAlloc(static_cast<int>(t.size()), DT_ALLOC_PERM));
        std::memcpy(buf, t.data(), t.size());
        if (dtStatusFailed(
                m->addTile(buf, static_cast<int>(t.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            // DT_TILE_FREE_DATA passes ownership only when addTile succeeds, so a refused buffer
            // is still ours to free.
            dtFree(buf);
            error = "a tile does not fit the mesh";
            return false;
        }
    }
    std::unique_ptr<dtNavMeshQuery, NavMeshFree> q(dtAllocNavMeshQuery());
    if (!q || dtStatusFailed(q->init(m.get(), kQueryNodes))) {
        error = "cannot set up queries";
        return false;
    }
    // Agents leave first, then the crowd goes, then the query and the mesh are replaced. Any other
    // order would leave a live object pointing into a freed mesh for a while.
    for (NavAgent* a : agents) unplace(*a);
    crowd.reset();
    query = std::move(q);
    mesh = std::move(m);
    tileCount = static_cast<int>(data.tiles.size());
    settings = data.settings;
    makeCrowd(std::max(capacity, 1));
    return true;
}

// Replaces the crowd, since Detour fixes its agent count and largest radius at init. Without a
// mesh only the capacity is noted, for the crowd made by a later install.
void NavMeshService::Impl::makeCrowd(int cap) {
    // Agents keep their destinations across a new crowd.
    struct Saved {
        NavAgent* a;
        bool target;
        Vec3 dest;
    };
    std::vector<Saved> saved;
    for (NavAgent* a : agents) {
        // Saved because place overwrites destination_ with the point where the agent lands.
        saved.push_back({a, a->hasTarget_, a->destination_});
        unplace(*a);
    }
    crowd.reset();
    capacity = std::max(cap, static_cast<int>(agents.size()));
    if (!mesh) return;
    crowd.reset(dtAllocCrowd());
    // Covers the widest agent: with a build radius of 0.5 and agents of 0.4 and 1.3, the crowd is
    // set up for 1.3.
    float maxRadius = settings.agentRadius * 2;
    for (NavAgent* a : agents) maxRadius = std::max(maxRadius, a->radius());
    if (!crowd->init(capacity, maxRadius, mesh.get())) {
        crowd.reset();
        Log::error("navigation: cannot set up a crowd of " + std::to_string(capacity) + " agents");
        return;
    }
    setAvoidance(*crowd);
    for (const Saved& s : saved) {
        // The mesh point lies baseOffset below the object's position, and writeBack adds the
        // offset again. An agent with no mesh nearby stays unplaced while the rest carry on.
        if (!place(*s.a, s.a->object().position() - Vec3(0, s.a->baseOffset(), 0))) continue;
        if (s.target) s.a->setDestination(s.dest);
    }
}

void NavMeshService::Impl::params(const NavAgent& a, dtCrowdAgentParams& p) const {
    std::memset(&p, 0, sizeof p);
    p.radius = std::max(a.radius(), 0.01f);
    p.height = std::max(a.height(), 0.01f);
    p.maxAcceleration = std::max(a.acceleration(), 0.f);
    p.maxSpeed = a.isStopped() ? 0.f : std::max(a.speed(), 0.f);
    // A negative brakeSpeed_ means no cap. Zero is a real cap, which holds the agent still.
    if (a.brakeSpeed_ >= 0) p.maxSpeed = std::min(p.maxSpeed, a.brakeSpeed_);
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 0;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (a.avoidanceQuality() > 0) {
        p.collisionQueryRange = p.radius * 12;
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    } else {
        // An agent that avoids nobody needs no neighbours: it walks through other agents, and
        // the crowd spends nothing looking for them around it. Nothing pushes it off the
        // shortest path it was given either, so the path needs no shortening on the way.
        p.collisionQueryRange = 0;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS;
    }
    // Qualities 1 to 4 map to slots 0 to 3, and larger values stay at 3. Quality 0 also gives 0,
    // which has no effect because the avoidance flag is off.
    p.obstacleAvoidanceType =
        static_cast<unsigned char>(std::clamp(a.avoidanceQuality() - 1, 0, 3));
    p.queryFilterType = 0;
    p.userData = const_cast<NavAgent*>(&a);
}

// Snaps the agent to the nearest polygon and makes it either direct or a crowd member. On success
// its destination becomes the snapped point, so callers that want to keep a target must save it
// first. On failure the agent is left unplaced. The scene object itself is not moved here.
bool NavMeshService::Impl::place(NavAgent& a, const Vec3& pos) {
    unplace(a);
    if (!crowd) return false;
    float ext[3];
    placementExtents(a, ext);
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero reference when the box holds no polygon, so both must be
    // tested.
    if (dtStatusFailed(query->findNearestPoly(&pos.x, ext, &filter, &ref, nearest)) || !ref)
        return false;
    if (a.avoidanceQuality() == 0) {
        a.direct_ = true;
        a.pos_ = Vec3(nearest[0], nearest[1], nearest[2]);
        a.vel_ = a.dvel_ = Vec3(0);
        a.path_.clear();
        a.pathNext_ = 0;
        a.destination_ = a.pos_;
        remember(a);
        return true;
    }
    dtCrowdAgentParams p;
    params(a, p);
    int idx = crowd->addAgent(nearest, &p);
    if (idx < 0) {
        // Full: a crowd twice the size with everyone placed again, then this agent at `pos`.
        makeCrowd(capacity * 2);
        if (!crowd) return false;
        // If this agent is already registered, makeCrowd has just placed it at its object's
        // position. That entry must go, or the agent would hold two slots in the crowd.
        unplace(a);
        idx = crowd->addAgent(nearest, &p);
        if (idx < 0) return false;
    }
    a.crowdIndex_ = idx;
    a.destination_ = Vec3(nearest[0], nearest[1], nearest[2]);
    remember(a);
    return true;
}

void NavMeshService::Impl::remember(NavAgent& a) {
    SceneObject& o = a.object();
    a.writtenVersion_ = o.transformVersion();
    a.writtenRoot_ = o.parent() == nullptr;
    // A child also moves when any ancestor does, so it needs a key over the whole parent chain;
    // for a root its own version is enough.
    a.writtenKey_ = a.writtenRoot_ ? 0 : transformChainKey(&o);
    a.yaw_ = yawOf(o.rotation());
}

bool NavMeshService::Impl::movedElsewhere(const NavAgent& a) {
    const SceneObject& o = a.object();
    // A root object that kept its version has not moved: a new parent would have bumped it.
    if (a.writtenRoot_) return o.transformVersion() != a.writtenVersion_;
    return transformChainKey(&o) != a.writtenKey_;
}

// Takes the agent off the mesh and may be called repeatedly. hasTarget_ and destination_ are left
// alone on purpose: install unplaces everyone before makeCrowd reads those two to restore the
// trips.
void NavMeshService::Impl::unplace(NavAgent& a) {
    if (a.crowdIndex_ >= 0 && crowd) crowd->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
    a.direct_ = false;
    a.path_.clear();
    a.pathNext_ = 0;
    a.vel_ = a.dvel_ = Vec3(0);
}

// Plans the whole route once and stores its corners for stepDirect. It returns false before
// touching path_, so a failed request leaves the earlier corners in place.
bool NavMeshService::Impl::directPath(NavAgent& a, const Vec3& target) {
    dtPolyRef from = 0, to = 0;
    float pa[3], pb[3];
    query->findNearestPoly(&a.pos_.x, kPathExtents, &filter, &from, pa);
    query->findNearestPoly(&target.x, kPathExtents, &filter, &to, pb);
    if (!from || !to) return false;
    dtPolyRef polys[kMaxPathPolys];
    int n = 0;
    dtStatus st = query->findPath(from, to, pa, pb, &filter, polys, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    // Unreachable: the reachable point nearest to the target, as the crowd does.
    float end[3];
    dtVcopy(end, pb);
    // The polygon list also ends short of the target when it is cut at kMaxPathPolys, and that
    // case is handled the same way.
    if (polys[n - 1] != to) query->closestPointOnPoly(polys[n - 1], pb, end, nullptr);
    float verts[kMaxCorners * 3];
    int count = 0;
    query->findStraightPath(pa, end, polys, n, verts, nullptr, nullptr, &count, kMaxCorners);
    a.path_.clear();
    // The first corner is where the agent stands.
    for (std::size_t i = 1; i < static_cast<std::size_t>(std::max(count, 0)); ++i)
        a.path_.emplace_back(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
    // A route with no second corner still needs one entry, as stepDirect looks for arrival only
    // while a corner remains.
    if (a.path_.empty()) a.path_.emplace_back(end[0], end[1], end[2]);
    a.pathNext_ = 0;
    return true;
}

void NavMeshService::Impl::stepDirect(NavAgent& a, float dt) {
    // What the crowd does for an agent with no neighbours, without its corridor upkeep: steer
    // to the next corner, slow down near the end (and for a stopping distance), change
    // velocity within the acceleration, and stop on arriving.
    const float maxSpeed = a.isStopped() ? 0.f : std::max(a.speed(), 0.f);
    a.dvel_ = Vec3(0);
    float left = -1;
    if (a.hasTarget_ && a.pathNext_ < a.path_.size()) {
        const Vec3& corner = a.path_[a.pathNext_];
        // Distance left along the route: to the current corner, then from corner to corner. With
        // legs of 1, 3 and 2 it is 6, even if the end is close in a straight line.
        left = glm::length(corner - a.pos_);
        for (std::size_t i = a.pathNext_ + 1; i < a.path_.size(); ++i)
            left += glm::length(a.path_[i] - a.path_[i - 1]);
        // The floor of 0.05 lets an agent without a stopping distance arrive although it may never
        // hit the end exactly.
        if (left <= std::max(a.stoppingDistance(), 0.05f)) {
            a.hasTarget_ = false;
            a.path_.clear();
            a.pathNext_ = 0;
            a.vel_ = Vec3(0);
            return;
        }
        Vec3 dir = corner - a.pos_;
        const float len = glm::length(dir);
        if (len > 1e-6f) dir /= len;
        float speed = maxSpeed;
        const float slowDown = std::max(a.radius(), 0.01f) * 2;
        // Linear slowdown within two radii of the end: with radius 0.4 the zone is 0.8 long, and
        // at 0.2 left the speed is a quarter.
        if (left < slowDown) speed *= left / slowDown;
        if (a.stoppingDistance() > 0) {
            const float accel = std::max(a.acceleration(), 0.01f);
            // The highest speed from which the agent can still brake in time, the square root of 2
            // * acceleration * distance. With acceleration 8 and 1 unit to go before the stopping
            // distance, that is 4.
            speed =
                std::min(speed, std::sqrt(2 * accel * std::max(left - a.stoppingDistance(), 0.f)));
        }
        a.dvel_ = dir * speed;
    }
    Vec3 dv = a.dvel_ - a.vel_;
    const float maxDelta = std::max(a.acceleration(), 0.f) * dt;
    const float ds = glm::length(dv);
    // Shortens the change but keeps its direction. With acceleration 8 and dt 0.05 the limit is
    // 0.4, so an agent at rest that wants speed 2 reaches 0.4 in this step.
    if (ds > maxDelta && ds > 0) dv *= maxDelta / ds;
    a.vel_ += dv;
    // Velocity supplies only the length of the move; the direction comes from the corners, so the
    // agent cannot drift off its route while turning.
    float step = glm::length(a.vel_) * dt;
    if (!(step > 0)) return;
    if (a.pathNext_ >= a.path_.size()) {
        // Braking with no path left (stopped, or arrived): stays put rather than slide off.
        a.vel_ = Vec3(0);
        return;
    }
    // Along the corners; a corner reached is passed and the rest of the step heads on.
    while (step > 0 && a.pathNext_ < a.path_.size()) {
        const Vec3 to = a.path_[a.pathNext_] - a.pos_;
        const float d = glm::length(to);
        // For a step of 0.5 and a corner 0.2 away, the agent lands on the corner and spends the
        // other 0.3 towards the next one.
        if (d <= step) {
            a.pos_ = a.path_[a.pathNext_];
            step -= d;
            if (a.pathNext_ + 1 < a.path_.size()) {
                ++a.pathNext_;
                const Vec3 next = glm::normalize(a.path_[a.pathNext_] - a.pos_);
                // Turns the velocity into the new leg at the same speed, so that writeBack faces
                // the object the way it now walks.
                a.vel_ = next * glm::length(a.vel_);
            } else {
                // The last corner stays current. The next step then measures zero distance left
                // and ends the trip in the arrival test.
                break;
            }
        } else {
            a.pos_ += to / d * step;
            step = 0;
        }
    }
}

// Lists the agent's position followed by the corners still ahead. An unplaced agent gives an empty
// list, and one without a valid target gives its position alone.
void NavMeshService::Impl::corners(const NavAgent& a, std::vector<Vec3>& out) {
    out.clear();
    if (a.direct_) {
        out.push_back(a.pos_);
        if (a.hasTarget_)
            for (std::size_t i = a.pathNext_; i < a.path_.size(); ++i) out.push_back(a.path_[i]);
        return;
    }
    if (a.crowdIndex_ < 0 || !crowd) return;
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    out.push_back(Vec3(ag->npos[0], ag->npos[1], ag->npos[2]));
    if (!a.hasTarget_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    // Asks the corridor directly, with room for 512 corners, because the agent's own list holds
    // just the next few.
    std::vector<float> verts(static_cast<std::size_t>(kMaxCorners) * 3);
    std::vector<unsigned char> flags(kMaxCorners);
    std::vector<dtPolyRef> polys(kMaxCorners);
    int n = ag->corridor.findCorners(verts.data(), flags.data(), polys.data(), kMaxCorners,
                                     query.get(), &filter);
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(n, 0)); ++i)
        out.push_back(Vec3(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]));
}

// ---- NavMeshService ----

NavMeshService::NavMeshService(Engine* engine, Options options)
    : engine_(engine), options_(std::move(options)), impl_(std::make_unique<Impl>()) {
    cacheDir_ = options_.cacheDir;
    // An explicit cache directory wins. With both options empty cacheDir_ stays empty, and build
    // then neither reads nor writes the disk.
    if (cacheDir_.empty() && !options_.dataDir.empty())
        cacheDir_ = (std::filesystem::path(options_.dataDir) / "navcache").string();
    impl_->capacity = std::max(1, options_.initialAgentCapacity);
}

NavMeshService::~NavMeshService() {
    for (NavAgent* a : impl_->agents) {
        impl_->unplace(*a);
        // Agents can outlive the service, so their pointer back to it is cleared while they are
        // still listed.
        a->nav_ = nullptr;
    }
}

// Tries the cache first and falls back to a full build when there is no entry or it cannot be
// installed. On failure the previous mesh stays in use, and the recorded source, hash and time
// still describe it.
bool NavMeshService::build(const NavGeometry& g, const NavBuildSettings& s,
                           const std::string& source) {
    const std::string failed = "navigation mesh build failed" +
                               (source.empty() ? std::string() : " (" + source + ")") + ": ";
    auto t0 = std::chrono::steady_clock::now();
    std::uint64_t hash = navInputHash(g, s);
    NavMeshData data;
    Source src = Source::Built;
    std::string error;
    bool cached = !cacheDir_.empty() && loadNavMeshCache(cacheDir_, hash, data);
    if (cached && !impl_->install(data, error)) {
        Log::warning("navigation: cached mesh " + navCacheFile(cacheDir_, hash) + " unusable (" +
                     error + "); rebuilding");
        cached = false;
    }
    if (cached) {
        src = Source::Cache;
    } else {
        if (!buildNavMeshData(g, s, data, error) || !impl_->install(data, error)) {
            Log::error(failed + error);
            return false;
        }
        // Saved only after install has accepted the mesh, so one that does not fit is not stored.
        // A failed save is just a warning, since the mesh is already in use.
        if (!cacheDir_.empty()) {
            std::string saveError;
            if (!saveNavMeshCache(cacheDir_, hash, data, saveError))
                Log::warning("navigation mesh not cached: " + saveError);
        }
    }
    impl_->source = src;
    impl_->hash = hash;
    impl_->buildMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

// Collects collider triangles from the active scene and the persistent objects. The result tells
// only whether a settings component was found; with an engine, the geometry is filled either way,
// using default settings if there is none.
bool NavMeshService::gatherScene(NavGeometry& g, NavBuildSettings& s) const {
    g.clear();
    s = NavBuildSettings{};
    if (!engine_) return false;
    auto* settings = engine_->findComponent<NavMeshSettings>();
    std::uint32_t layers = 0xffffffffu;
    if (settings) {
        s = settings->settings();
        layers = settings->layerMask();
    }
    std::vector<Vec3> v;
    std::vector<std::uint32_t> idx;
    bool anyBlocked = false;
    std::vector<std::pair<std::size_t, std::size_t>> blocked;  // triangle ranges never walked on
    // Takes itself as an argument because a lambda cannot call itself by name. The walkable mark
    // is inherited and can only be switched off: below a blocked object, a modifier that says
    // walkable changes nothing. An ignored object drops its whole subtree.
    auto visit = [&](auto& self, SceneObject& o, bool walkable) -> void {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        if (auto* m = o.getComponent<NavMeshModifier>(); m && m->running()) {
            if (m->ignore) return;
            walkable = walkable && m->walkable;
        }
        // The layer mask skips this object's own colliders only; its children are still visited.
        if (layers & (1u << o.layer()))
            for (Collider* c : o.getComponents<Collider>()) {
                if (!c->running() || c->isTrigger() || c->attachedRigidBody()) continue;
                std::size_t first = idx.size() / 3;
                c->appendTriangles(v, idx);
                if (!walkable) {
                    // Triangles, not indices, are recorded: if idx grows from 30 to 66 entries,
                    // the range is 10 up to but not including 22.
                    blocked.emplace_back(first, idx.size() / 3);
                    anyBlocked = true;
                }
            }
        for (const auto& ch : o.children()) self(self, *ch, walkable);
    };
    for (SceneObject* r : engine_->sceneRoots()) visit(visit, *r, true);
    for (SceneObject* r : engine_->persistentRoots()) visit(visit, *r, true);
    g.vertices = std::move(v);
    g.indices = std::move(idx);
    // Marks are created only when something is blocked. Otherwise the list stays empty, and
    // navInputHash sees a count of zero.
    if (anyBlocked) {
        g.walkable.assign(g.indices.size() / 3, 1);
        for (auto [a, b] : blocked)
            std::fill(g.walkable.begin() + static_cast<long>(a),
                      g.walkable.begin() + static_cast<long>(b), 0);
    }
    return settings != nullptr;
}

bool NavMeshService::buildFromScene() {
    NavGeometry g;
    NavBuildSettings s;
    gatherScene(g, s);
    std::string source;
    if (engine_) {
        if (auto* settings = engine_->findComponent<NavMeshSettings>())
            source = "NavMeshSettings on '" + settings->object().path() + "'";
        if (!engine_->activeSceneName().empty())
            source += (source.empty() ? "" : " in ") + std::string("scene '") +
                      engine_->activeSceneName() + "'";
    }
    return build(g, s, source);
}

// Agents stay registered but lose their targets, unlike in install, so a later mesh places them
// standing still.
void NavMeshService::clear() {
    for (NavAgent* a : impl_->agents) {
        impl_->unplace(*a);
        a->hasTarget_ = false;
    }
    impl_->crowd.reset();
    impl_->query.reset();
    impl_->mesh.reset();
    impl_->tileCount = 0;
    impl_->source = Source::None;
}

bool NavMeshService::hasNavMesh() const {
    return impl_->mesh && impl_->tileCount > 0;
}
NavMeshService::Source NavMeshService::lastSource() const {
    return impl_->source;
}
double NavMeshService::lastBuildMilliseconds() const {
    return impl_->buildMs;
}
std::uint64_t NavMeshService::lastInputHash() const {
    return impl_->hash;
}
const NavBuildSettings& NavMeshService::settings() const {
    return impl_->settings;
}
const std::vector<NavAgent*>& NavMeshService::agents() const {
    return impl_->agents;
}
// The capacity is remembered even without a crowd, but reported as 0 until one exists.
int NavMeshService::crowdCapacity() const {
    return impl_->crowd ? impl_->capacity : 0;
}
dtNavMesh* NavMeshService::detourNavMesh() {
    return impl_->mesh.get();
}
dtNavMeshQuery* NavMeshService::detourQuery() {
    return impl_->query.get();
}
dtCrowd* NavMeshService::detourCrowd() {
    return impl_->crowd.get();
}

bool NavMeshService::samplePosition(const Vec3& p, float maxDistance, Vec3& out) {
    if (!impl_->query || !(maxDistance > 0)) return false;
    float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(&p.x, ext, &impl_->filter, &ref, nearest)) ||
        !ref)
        return false;
    Vec3 n(nearest[0], nearest[1], nearest[2]);
    // The search covers a box, whose corners reach further than maxDistance. With a limit of 1, a
    // point 0.9 away on each axis is about 1.56 away and is refused.
    if (glm::length(n - p) > maxDistance) return false;
    out = n;
    return true;
}

// Plans like directPath but keeps the starting point in the result and reports whether the target
// was reached. `out` is emptied first, so None comes with no points.
NavPathStatus NavMeshService::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& out) {
    out.clear();
    dtNavMeshQuery* q = impl_->query.get();
    if (!q) return NavPathStatus::None;
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    q->findNearestPoly(&from.x, kPathExtents, &impl_->filter, &a, pa);
    q->findNearestPoly(&to.x, kPathExtents, &impl_->filter, &b, pb);
    if (!a || !b) return NavPathStatus::None;
    dtPolyRef polys[kMaxPathPolys];
    int n = 0;
    dtStatus st = q->findPath(a, b, pa, pb, &impl_->filter, polys, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return NavPathStatus::None;
    float end[3];
    dtVcopy(end, pb);
    if (polys[n - 1] != b) q->closestPointOnPoly(polys[n - 1], pb, end, nullptr);
    float verts[kMaxCorners * 3];
    int count = 0;
    q->findStraightPath(pa, end, polys, n, verts, nullptr, nullptr, &count, kMaxCorners);
    out.reserve(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i)
        out.emplace_back(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
    // Complete needs both signs: the list ends on the target's polygon and Detour did not flag the
    // result as partial.
    return (polys[n - 1] == b && !dtStatusDetail(st, DT_PARTIAL_RESULT)) ? NavPathStatus::Complete
                                                                         : NavPathStatus::Partial;
}

std::vector<NavPolygon> NavMeshService::debugPolygons() const {
    std::vector<NavPolygon> out;
    const dtNavMesh* m = impl_->mesh.get();
    if (!m) return out;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        // getMaxTiles counts slots rather than tiles, and an unused slot has no header.
        if (!t || !t->header) continue;
        for (int p = 0; p < t->header->polyCount; ++p) {
            const dtPoly& poly = t->polys[p];
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            NavPolygon np;
            for (int k = 0; k < poly.vertCount; ++k) {
                const float* v = t->verts + static_cast<std::ptrdiff_t>(poly.verts[k]) * 3;
                np.vertices.emplace_back(v[0], v[1], v[2]);
            }
            out.push_back(std::move(np));
        }
    }
    return out;
}

// ---- Frames ----

void NavMeshService::beginFrame() {
    if (engine_) updateAgents(engine_->time().delta);
}

// The order matters: moved objects are placed again first, brake caps are set before the crowd
// simulates, and positions are read only after it has. A dt of zero still handles moved objects
// but advances nobody.
void NavMeshService::updateAgents(float dt) {
    Impl& m = *impl_;
    // Objects moved from code: the agent follows (off-mesh agents try to get on the mesh).
    for (NavAgent* a : m.agents) {
        if (!Impl::movedElsewhere(*a)) continue;
        // Recorded before placing, so an object that lands away from the mesh is tried again only
        // when it next moves, not every frame.
        Impl::remember(*a);
        bool target = a->hasTarget_;
        Vec3 dest = a->destination_;
        if (m.place(*a, a->object().position() - Vec3(0, a->baseOffset(), 0)) && target)
            a->setDestination(dest);
    }
    if (!m.crowd || !(dt > 0)) return;
    // Braking for a stopping distance: cap the speed so that the agent can stop there.
    for (NavAgent* a : m.agents) {
        if (a->crowdIndex_ < 0 || !a->hasTarget_ || !(a->stoppingDistance() > 0)) continue;
        const dtCrowdAgent* ag = m.crowd->getAgent(a->crowdIndex_);
        float left = distanceToEnd(*ag);
        if (left < 0) continue;
        float accel = std::max(a->acceleration(), 0.01f);
        float cap = std::sqrt(2 * accel * std::max(left - a->stoppingDistance(), 0.f));
        // The cap counts only when it is below the normal speed. With acceleration 8, 2 units left
        // and a stopping distance of 1.5, it is about 2.83, which slows an agent of speed 3.5 but
        // not one of speed 2.
        float want = cap < a->speed() ? cap : -1.f;
        if (want != a->brakeSpeed_) {
            a->brakeSpeed_ = want;
            a->pushParams();
        }
    }
    m.crowd->update(dt, nullptr);
    for (NavAgent* a : m.agents) {
        if (a->direct_) {
            m.stepDirect(*a, dt);
            writeBack(*a, a->pos_, a->vel_, dt);
            continue;
        }
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = m.crowd->getAgent(a->crowdIndex_);
        if (a->hasTarget_) {
            if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
                a->hasTarget_ = false;
            } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
                float left = distanceToEnd(*ag);
                if (left >= 0 && left <= std::max(a->stoppingDistance(), 0.05f)) {
                    m.crowd->resetMoveTarget(a->crowdIndex_);
                    a->hasTarget_ = false;
                    if (a->brakeSpeed_ >= 0) {
                        // Lifts the cap on arrival; otherwise the next trip would start at the
                        // crawl this one ended with.
                        a->brakeSpeed_ = -1;
                        a->pushParams();
                    }
                }
            }
        }
        // Also runs for agents without a target, because neighbours can push them.
        writeBack(*a, Vec3(ag->npos[0], ag->npos[1], ag->npos[2]),
                  Vec3(ag->vel[0], ag->vel[1], ag->vel[2]), dt);
    }
}

void NavMeshService::writeBack(NavAgent& a, const Vec3& pos, const Vec3& vel, float dt) {
    SceneObject& o = a.object();
    if (a.updatePosition) o.setPosition(Vec3(pos.x, pos.y + a.baseOffset(), pos.z));
    if (a.updateRotation) {
        float vx = vel.x, vz = vel.z;
        // Below 0.1 units per second the direction of travel is mostly noise, so the heading is
        // kept.
        if (vx * vx + vz * vz > 0.01f) {
            float want = std::atan2(vx, vz);
            // Wraps the difference to the shorter way round: from -3 to 3 radians it is about
            // -0.28, not 6.
            float diff = std::remainder(want - a.yaw_, 2 * glm::pi<float>());
            if (std::abs(diff) > 1e-4f) {
                // The turn allowed in this frame: 120 degrees per second at dt 0.05 is 6 degrees.
                float step = glm::radians(a.angularSpeed()) * dt;
                a.yaw_ += std::clamp(diff, -step, step);
                o.setRotation(glm::angleAxis(a.yaw_, Vec3(0, 1, 0)));
            }
        }
    }
    // Must follow both setters. Recorded earlier, the agent's own move would look like someone
    // else's and it would be placed anew on the next frame.
    a.writtenVersion_ = o.transformVersion();
    if (!a.writtenRoot_) a.writtenKey_ = transformChainKey(&o);
}

// Builds only for scenes that carry a settings component; others are left without a new mesh.
void NavMeshService::sceneLoaded() {
    if (!options_.buildOnSceneLoad || !engine_) return;
    if (engine_->findComponent<NavMeshSettings>()) buildFromScene();
}

void NavMeshService::sceneUnloading() {
    clear();
}

}  // namespace heist
