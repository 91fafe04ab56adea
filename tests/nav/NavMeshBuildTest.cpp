// Building the mesh from the scene, the disk cache, debug data and the scene-file fields.
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/nav/NavComponents.h"
#include "platform/nav/NavMeshCache.h"
#include "tests/nav/NavTestSupport.h"

namespace heist::test {
namespace {

// Runs buildFromScene against the boxes of a NavTest scene and checks where the mesh came from,
// what paths it gives and what outline it has. The cache tests hand one directory from fixture to
// fixture or damage the file inside it. The scene tests change one component or setting at a time
// and build again before reading any result. The last test needs no engine, only the type
// registry. The counting helper takes the error-code form of the directory iterator, so a
// directory that can't be opened counts as zero files.
std::size_t cacheFiles(const std::string& dir) {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".navmesh") ++n;
    return n;
}

TEST(NavMeshCacheTest, SecondStartLoadsTheCachedMeshAndAChangedSceneRebuilds) {
    std::string dir = freshTempDir("cache");
    std::uint64_t firstHash = 0;
    std::size_t polys = 0;
    {
        NavTest first(dir);
        // Otherwise the fixture's destructor would delete the directory at the end of this scope,
        // and the next fixture would find nothing to load.
        first.ownsCacheDir = false;
        first.addBox("Crate", Vec3(3, 0.5f, 3), Vec3(2, 1, 2));
        ASSERT_TRUE(first.nav->buildFromScene());
        EXPECT_EQ(first.nav->lastSource(), NavMeshService::Source::Built);
        firstHash = first.nav->lastInputHash();
        polys = first.nav->debugPolygons().size();
        EXPECT_EQ(cacheFiles(dir), 1u);
    }
    {
        NavTest second(dir);
        second.ownsCacheDir = false;
        second.addBox("Crate", Vec3(3, 0.5f, 3), Vec3(2, 1, 2));
        ASSERT_TRUE(second.nav->buildFromScene());
        // Floor, crate and settings equal those of the first run, so the input hash is the same
        // and leads to the file written there.
        EXPECT_EQ(second.nav->lastSource(), NavMeshService::Source::Cache);
        EXPECT_EQ(second.nav->lastInputHash(), firstHash);
        EXPECT_EQ(second.nav->debugPolygons().size(), polys);
    }
    {
        NavTest changed(dir);
        changed.ownsCacheDir = false;
        changed.addBox("Crate", Vec3(3.5f, 0.5f, 3), Vec3(2, 1, 2));  // moved half a metre
        ASSERT_TRUE(changed.nav->buildFromScene());
        EXPECT_EQ(changed.nav->lastSource(), NavMeshService::Source::Built);
        EXPECT_NE(changed.nav->lastInputHash(), firstHash);
        // The file is looked up by input hash, so the moved crate adds a second file beside the
        // first; the earlier one is kept.
        EXPECT_EQ(cacheFiles(dir), 2u);
    }
    {
        NavTest settingsChanged(dir);
        settingsChanged.ownsCacheDir = false;
        settingsChanged.addBox("Crate", Vec3(3, 0.5f, 3), Vec3(2, 1, 2));
        // The crate is back at its first position, so only the radius can keep the build from
        // using the first file: settings are part of the input too.
        settingsChanged.settings->agentRadius = 0.3f;
        ASSERT_TRUE(settingsChanged.nav->buildFromScene());
        EXPECT_EQ(settingsChanged.nav->lastSource(), NavMeshService::Source::Built);
    }
    // All four fixtures gave up ownership, so the directory is removed here.
    std::filesystem::remove_all(dir);
}

TEST(NavMeshCacheTest, DamagedCacheFileIsNeverUsed) {
    NavTest t;
    ASSERT_TRUE(t.nav->buildFromScene());
    // The file name depends on the input hash, which is known only after a build.
    std::string file = navCacheFile(t.cacheDir, t.nav->lastInputHash());
    auto size = std::filesystem::file_size(file);
    // Both rounds start from a whole file, because the build at the end of the first round writes
    // it again.
    for (int damage = 0; damage < 2; ++damage) {
        SCOPED_TRACE(damage == 0 ? "flipped byte" : "truncated");
        if (damage == 0) {
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            // Opening for both input and output keeps the old content, so one byte changes while
            // the length stays right; a check of the size alone would not notice.
            f.seekp(static_cast<std::streamoff>(size - 10));
            f.put('\x5a');
        } else {
            std::filesystem::resize_file(file, size / 2);
        }
        NavMeshData data;
        // The loader is asked before the build, since the build replaces the damaged file.
        EXPECT_FALSE(loadNavMeshCache(t.cacheDir, t.nav->lastInputHash(), data));
        ASSERT_TRUE(t.nav->buildFromScene());
        EXPECT_EQ(t.nav->lastSource(), NavMeshService::Source::Built);
        EXPECT_EQ(std::filesystem::file_size(file), size);  // rewritten whole
    }
}

TEST_F(NavTest, SceneGeometryRespectsModifiersTriggersBodiesAndLayers) {
    // Two corners are just the start and the end, so nothing had to be walked round. The wall
    // covers z from -6 to 6 on a floor that reaches 15, so a way round exists and the path is
    // Complete with or without it.
    auto straight = [&] {
        std::vector<Vec3> c;
        EXPECT_EQ(nav->findPath(Vec3(-8, 0, 0), Vec3(8, 0, 0), c), NavPathStatus::Complete);
        return c.size() == 2;
    };
    SceneObject* wall = addBox("Wall", Vec3(0, 1, 0), Vec3(1, 2, 12));
    ASSERT_TRUE(nav->buildFromScene());
    EXPECT_FALSE(straight());

    auto* mod = wall->addComponent<NavMeshModifier>();
    mod->ignore = true;
    ASSERT_TRUE(nav->buildFromScene());
    EXPECT_TRUE(straight());
    // Each exclusion is undone before the next is tried, so that every straight path has a single
    // cause.
    mod->ignore = false;

    wall->getComponent<BoxCollider>()->setTrigger(true);
    ASSERT_TRUE(nav->buildFromScene());
    EXPECT_TRUE(straight());
    wall->getComponent<BoxCollider>()->setTrigger(false);

    wall->setLayer(7);
    // Clears bit 7 alone, which leaves out the wall's layer and keeps the floor's.
    settings->includeLayers = ~(1 << 7);
    ASSERT_TRUE(nav->buildFromScene());
    EXPECT_TRUE(straight());
}

TEST_F(NavTest, UnwalkableModifierKeepsThePlatformTopOffTheMesh) {
    // A 1 m platform: too high to climb, its top walkable on its own.
    SceneObject* platform = addBox("Platform", Vec3(0, 0.5f, 0), Vec3(6, 1, 6));
    ASSERT_TRUE(nav->buildFromScene());
    Vec3 p;
    // The floor lies 1 m below this point, farther than the 0.3 m given, so a hit has to come from
    // the platform top.
    ASSERT_TRUE(nav->samplePosition(Vec3(0, 1, 0), 0.3f, p));
    EXPECT_NEAR(p.y, 1, 0.25f);
    platform->addComponent<NavMeshModifier>()->walkable = false;
    ASSERT_TRUE(nav->buildFromScene());
    EXPECT_FALSE(nav->samplePosition(Vec3(0, 1, 0), 0.3f, p));
    // The platform ends at x = 3, so this point is 2 m clear of it.
    EXPECT_TRUE(nav->samplePosition(Vec3(5, 0, 0), 0.3f, p));  // the floor around it stays
}

TEST_F(NavTest, DebugPolygonsCoverTheFloorInsideItsBounds) {
    ASSERT_TRUE(nav->buildFromScene());
    auto polys = nav->debugPolygons();
    ASSERT_FALSE(polys.empty());
    float area = 0;
    for (const NavPolygon& p : polys) {
        ASSERT_GE(p.vertices.size(), 3u);
        for (const Vec3& v : p.vertices) {
            EXPECT_LE(std::abs(v.x), 15.f);
            EXPECT_LE(std::abs(v.z), 15.f);
            EXPECT_NEAR(v.y, 0, 0.3f);
        }
        // Splits the polygon into a fan of triangles round vertex 0: four corners give 0-1-2 and
        // 0-2-3. Half the length of the cross product is the area of one triangle. The sum is
        // right for convex polygons.
        for (std::size_t i = 1; i + 1 < p.vertices.size(); ++i)
            area += 0.5f * glm::length(glm::cross(p.vertices[i] - p.vertices[0],
                                                  p.vertices[i + 1] - p.vertices[0]));
    }
    // 30 x 30 floor minus the margin the agent keeps from its edges (0.5 m, rounded up to cells).
    EXPECT_GT(area, 28.f * 28.f);
    // A margin of 0.5 m on both sides leaves at most 29 m of 30; the lower bound of 28 m allows
    // for a margin of up to 1 m.
    EXPECT_LT(area, 29.f * 29.f);
}

TEST_F(NavTest, BadSettingsAreReportedAndLeaveNoMesh) {
    LogCapture logs;
    // Zero is below the smallest accepted size of 0.01, so the build returns false, and its
    // message names the fixture's settings object.
    settings->cellSize = 0;
    EXPECT_FALSE(nav->buildFromScene());
    EXPECT_TRUE(
        logs.contains("navigation mesh build failed (NavMeshSettings on 'Navigation'): cellSize "
                      "must be at least 0.01"));
    EXPECT_FALSE(nav->hasNavMesh());
}

TEST(NavComponentFields, EveryTypeHasItsSceneFields) {
    registerNavComponents();
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"NavAgent",
         {"speed", "acceleration", "angularSpeed", "radius", "height", "stoppingDistance",
          "baseOffset", "avoidanceQuality", "updatePosition", "updateRotation"}},
        {"NavMeshSettings",
         {"agentRadius", "agentHeight", "maxClimb", "maxSlope", "cellSize", "cellHeight",
          "tileSize", "minRegionArea", "includeLayers"}},
        {"NavMeshModifier", {"ignore", "walkable"}},
    };
    for (const auto& [type, fields] : expected) {
        const TypeInfo* t = TypeRegistry::global().find(type);
        // Has to stop the test on failure, because t is dereferenced below.
        ASSERT_NE(t, nullptr) << type;
        std::vector<std::string> names;
        for (const auto& f : t->fields) names.push_back(f.name);
        // Compares whole lists, so a field added, dropped, renamed or moved to another place fails
        // as well.
        EXPECT_EQ(names, fields) << type;
    }
}

}  // namespace
}  // namespace heist::test
