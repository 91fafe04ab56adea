// NavMeshService against raw Recast/Detour on the same 200 m x 200 m level with 500 boxes:
// mesh build (all cores, and one thread: the plain Recast pipeline), a start from the disk
// cache, one path query across the level, and crowd updates of 100, 500 and 2000 agents.
//   heist_nav_bench            (prints each case, then ours / raw per case)
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/common/PairReporter.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshService.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace heist::bench {
namespace {

// Times the navigation service beside direct Detour calls, or beside its own single-threaded
// build, on one generated level. The query and crowd cases share the mesh that built() makes on
// first use, while the build and cache cases each create a Level of their own. PathCase and
// CrowdCase choose their end points before the timed loops start, and both halves of a pair use
// the same points. main registers the cases under names ending in /ours and /raw and hands the
// results to PairReporter.
constexpr float kHalf = 100.f;
constexpr int kBoxes = 500;

// The process id in the name keeps two runs at the same time from using or deleting each other's
// cache.
std::string cacheDir() {
    static std::string d =
        (std::filesystem::temp_directory_path() / ("heist-nav-bench-" + std::to_string(::getpid())))
            .string();
    return d;
}

/// The level as scene objects: a floor and 500 boxes of 1 to 6 m, 0.5 to 3 m tall.
struct Level {
    Engine engine;
    // Borrowed: the engine owns the service, so the pointer is good for as long as this Level
    // lives.
    NavMeshService* nav;
    explicit Level(const std::string& cache) {
        engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
        NavMeshOptions o;
        o.cacheDir = cache;
        // Leaves room for the largest crowd case, 2000 agents, and equals the limit given to the
        // raw crowd in crowdRaw.
        o.initialAgentCapacity = 2048;
        nav = &engine.addService<NavMeshService>(std::make_unique<NavMeshService>(&engine, o));
        auto* ns = engine.createObject("Navigation")->addComponent<NavMeshSettings>();
        // TILE and CELL override the mesh settings from the environment for every case. Text that
        // is not a number becomes 0, since atoi and atof report no error.
        if (const char* t = std::getenv("TILE")) ns->tileSize = std::atoi(t);
        if (const char* c = std::getenv("CELL")) ns->cellSize = static_cast<float>(std::atof(c));
        SceneObject* floor = engine.createObject("Floor");
        // The slab is 1 m thick, so its top lies at y = 0, where the boxes stand.
        floor->setPosition(Vec3(0, -0.5f, 0));
        floor->addComponent<BoxCollider>()->setSize(Vec3(2 * kHalf, 1, 2 * kHalf));
        // The fixed seed gives each Level the same layout, so separate cases measure the same
        // geometry. Centres stay within 97 m of the middle: an unturned 6 m box just reaches the
        // floor's edge at 100 m, and one turned by 45 degrees puts a corner about 1.2 m past it.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> pos(-kHalf + 3, kHalf - 3), w(1, 6), h(0.5f, 3),
            yaw(0, 360);
        for (int i = 0; i < kBoxes; ++i) {
            SceneObject* b = engine.createObject("Box");
            // Drawn once because centre and size both need it: a 3 m box is centred at 1.5 m and
            // so spans 0 to 3 m.
            float hh = h(rng);
            b->setPosition(Vec3(pos(rng), hh / 2, pos(rng)));
            b->setRotation(quatFromEulerDegrees(Vec3(0, yaw(rng), 0)));
            b->addComponent<BoxCollider>()->setSize(Vec3(w(rng), hh, w(rng)));
        }
    }
};

/// A built level shared by the query and crowd cases.
Level& built() {
    static Level l("");
    // Runs the build once, on the first call, after l is constructed. Callers fetch the level
    // before their timed loop, so the build is not in their figures.
    static bool done = [] {
        if (!l.nav->buildFromScene()) std::abort();
        return true;
    }();
    (void)done;
    return l;
}

void buildAllCores(benchmark::State& st) {
    Level l("");
    NavGeometry g;
    NavBuildSettings s;
    // Gathering stays outside the loop, so the time covers the mesh build alone.
    l.nav->gatherScene(g, s);
    for (auto _ : st)
        if (!l.nav->build(g, s)) st.SkipWithError("build failed");
    st.counters["polygons"] = static_cast<double>(l.nav->debugPolygons().size());
}

void buildOneThread(benchmark::State& st) {
    Level l("");
    NavGeometry g;
    NavBuildSettings s;
    l.nav->gatherScene(g, s);
    // Set after gatherScene, which is handed s too and could overwrite it. This half still goes
    // through the service, limited to one thread.
    s.threads = 1;
    for (auto _ : st)
        if (!l.nav->build(g, s)) st.SkipWithError("build failed");
}

/// A second start of the same scene: gather the scene, hash it, load and install the cache.
void cachedStart(benchmark::State& st) {
    // Each repetition calls this function again, so the directory is cleared to make the first
    // start below build and write afresh.
    std::filesystem::remove_all(cacheDir());
    Level l(cacheDir());
    l.nav->buildFromScene();  // the first start writes the cache
    for (auto _ : st) {
        // Success alone is not enough, since a full rebuild also returns true; the source shows
        // whether the cache was really used.
        if (!l.nav->buildFromScene() || l.nav->lastSource() != NavMeshService::Source::Cache)
            st.SkipWithError("cache not used");
    }
    std::filesystem::remove_all(cacheDir());
}

struct PathCase {
    std::vector<Vec3> from, to;
    PathCase() {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> side(60, 95), across(-95, 95);
        Level& l = built();
        std::vector<Vec3> corners;
        // Starts lie at x from -95 to -60 and goals at x from 60 to 95, so a pair is about 120 m
        // or more apart. A rejected pair is drawn again with new numbers and there is no limit on
        // tries, so the level must keep enough connected ground.
        while (from.size() < 256) {
            Vec3 a, b;
            if (!l.nav->samplePosition(Vec3(-side(rng), 0, across(rng)), 2, a)) continue;
            if (!l.nav->samplePosition(Vec3(side(rng), 0, across(rng)), 2, b)) continue;
            // Keeping only complete paths lets pathOurs treat any other status as an error.
            if (l.nav->findPath(a, b, corners) != NavPathStatus::Complete)
                continue;  // walled-in spots
            from.push_back(a);
            to.push_back(b);
        }
    }
};

PathCase& paths() {
    static PathCase p;
    return p;
}

void pathOurs(benchmark::State& st) {
    Level& l = built();
    PathCase& p = paths();
    // Reused between queries, so its storage need not be allocated anew for each one.
    std::vector<Vec3> corners;
    std::size_t i = 0, n = 0;
    for (auto _ : st) {
        if (l.nav->findPath(p.from[i], p.to[i], corners) != NavPathStatus::Complete)
            st.SkipWithError("no path");
        n += corners.size();
        i = (i + 1) % p.from.size();
    }
    st.counters["corners"] = static_cast<double>(n) / static_cast<double>(st.iterations());
}

void pathRaw(benchmark::State& st) {
    Level& l = built();
    PathCase& p = paths();
    dtNavMeshQuery* q = l.nav->detourQuery();
    dtQueryFilter filter;
    // Half extents: the search box around a point is 4 m wide and 8 m tall.
    const float ext[3] = {2, 4, 2};
    static dtPolyRef polys[2048];
    static float straight[512 * 3];
    std::size_t i = 0;
    for (auto _ : st) {
        dtPolyRef a = 0, b = 0;
        float pa[3], pb[3];
        // Passes the address of x as an array of three floats, which relies on Vec3 storing x, y
        // and z side by side.
        q->findNearestPoly(&p.from[i].x, ext, &filter, &a, pa);
        q->findNearestPoly(&p.to[i].x, ext, &filter, &b, pb);
        int n = 0, ns = 0;
        // Detour works in two stages: findPath gives the corridor of polygons, at most 2048, and
        // findStraightPath pulls it tight into at most 512 corners.
        q->findPath(a, b, pa, pb, &filter, polys, &n, 2048);
        q->findStraightPath(pa, pb, polys, n, straight, nullptr, nullptr, &ns, 512);
        benchmark::DoNotOptimize(ns);
        i = (i + 1) % p.from.size();
    }
}

/// N agents walking to far points: our service (agents on objects) and a raw dtCrowd with the
/// same agents, parameters and targets, on the same mesh.
struct CrowdCase {
    std::vector<Vec3> start, goal;
    explicit CrowdCase(int n) {
        // Seeding with the agent count gives both halves of a pair the same starts and goals.
        std::mt19937 rng(static_cast<unsigned>(n));
        std::uniform_real_distribution<float> pos(-95, 95);
        Level& l = built();
        while (static_cast<int>(start.size()) < n) {
            Vec3 a, b;
            if (!l.nav->samplePosition(Vec3(pos(rng), 0, pos(rng)), 2, a)) continue;
            // The goal mirrors the start through the centre, so the agents' ways cross in the
            // middle. A start at (40, -20) heads for (-40, 20), about 89 m away.
            if (!l.nav->samplePosition(Vec3(-a.x, 0, -a.z), 4, b)) continue;
            start.push_back(a);
            goal.push_back(b);
        }
    }
};

void crowdOurs(benchmark::State& st) {
    Level& l = built();
    CrowdCase c(static_cast<int>(st.range(0)));
    std::vector<SceneObject*> objs;
    for (std::size_t i = 0; i < c.start.size(); ++i) {
        SceneObject* o = l.engine.createObject("Agent");
        o->setPosition(c.start[i]);
        o->addComponent<NavAgent>()->setDestination(c.goal[i]);
        objs.push_back(o);
    }
    // Only the agent update is timed, not a whole engine step. The 300 iterations set in main make
    // 5 s of walking.
    for (auto _ : st) l.nav->updateAgents(1.f / 60);
    // The level outlives this case, so agents left behind would add to the crowd of the next one.
    for (SceneObject* o : objs) o->setActive(false);  // leaves the crowd
    for (SceneObject* o : objs) l.engine.destroy(o);
    l.engine.step(0);
}

void crowdRaw(benchmark::State& st) {
    Level& l = built();
    CrowdCase c(static_cast<int>(st.range(0)));
    dtCrowd* ours = l.nav->detourCrowd();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(2048, l.nav->settings().agentRadius * 2, l.nav->detourNavMesh());
    // Copies the service's avoidance presets so that type 1, chosen below, means the same in both
    // crowds.
    for (int i = 0; i < 4; ++i)
        crowd->setObstacleAvoidanceParams(i, ours->getObstacleAvoidanceParams(i));
    // The same parameters our agents get (see NavAgent defaults).
    dtCrowdAgentParams p;
    // Clears the fields not set below, among them the query filter type, so the agents use filter
    // 0, the one the goal lookup uses too.
    std::memset(&p, 0, sizeof p);
    p.radius = 0.5f;
    p.height = 2;
    p.maxAcceleration = 8;
    p.maxSpeed = 3.5f;
    // With a radius of 0.5 m this gives 6 m for neighbours and 15 m for path optimization.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 1;
    dtNavMeshQuery* q = l.nav->detourQuery();
    const float ext[3] = {2, 4, 2};
    for (std::size_t i = 0; i < c.start.size(); ++i) {
        int idx = crowd->addAgent(&c.start[i].x, &p);
        dtPolyRef ref = 0;
        float nearest[3];
        // A move request needs a polygon as well as a point, so the goal is first resolved on the
        // mesh.
        q->findNearestPoly(&c.goal[i].x, ext, crowd->getFilter(0), &ref, nearest);
        crowd->requestMoveTarget(idx, ref, nearest);
    }
    for (auto _ : st) crowd->update(1.f / 60, nullptr);
    dtFreeCrowd(crowd);
}

}  // namespace
}  // namespace heist::bench

int main(int argc, char** argv) {
    using namespace heist::bench;
    initializeInterleaved(argc, argv);
    auto ms = benchmark::kMillisecond, us = benchmark::kMicrosecond;
    // Real time is used because the build spreads over threads, whose work the main thread's CPU
    // time would not show.
    benchmark::RegisterBenchmark("navmesh build 200x200 m, 500 boxes (all cores / one thread)/ours",
                                 buildAllCores)
        ->Unit(ms)
        ->Iterations(3)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
    benchmark::RegisterBenchmark("navmesh build 200x200 m, 500 boxes (all cores / one thread)/raw",
                                 buildOneThread)
        ->Unit(ms)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
    // Has no /ours or /raw ending, as there is no raw counterpart to compare.
    benchmark::RegisterBenchmark("navmesh cached start (gather, hash, load)", cachedStart)
        ->Unit(ms)
        ->Iterations(10)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
    benchmark::RegisterBenchmark("path query across the level/ours", pathOurs)
        ->Unit(us)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("path query across the level/raw", pathRaw)
        ->Unit(us)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
    // Counts here must stay within the 2048 agents both crowds are sized for. The fixed iteration
    // count makes both halves simulate the same stretch of the walk.
    for (int n : {100, 500, 2000}) {
        std::string base = "crowd update, " + std::to_string(n) + " agents";
        benchmark::RegisterBenchmark((base + "/ours").c_str(), crowdOurs)
            ->Arg(n)
            ->Unit(us)
            ->Iterations(300)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((base + "/raw").c_str(), crowdRaw)
            ->Arg(n)
            ->Unit(us)
            ->Iterations(300)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
