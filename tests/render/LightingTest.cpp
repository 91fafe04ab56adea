// Where the shadow maps look, which lights a surface takes, and the order see-through meshes
// are drawn in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/LightList.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/ShadowFit.h"

namespace heist::test {
namespace {

Vec3 lightingClip(const Mat4& m, const Vec3& p) {
    Vec4 c = m * Vec4(p, 1);
    return Vec3(c) / c.w;
}

bool lightingInsideMap(const Vec3& c) {
    const float e = 1e-4f;
    return std::abs(c.x) <= 1 + e && std::abs(c.y) <= 1 + e && std::abs(c.z) <= 1 + e;
}

// Points of the camera's view out to `distance`: the near corners, the far corners and points
// along the view's edges between them.
std::vector<Vec3> lightingViewPoints(const ShadowCamera& cam, float distance) {
    std::vector<Vec3> pts;
    float ty = std::tan(glm::radians(cam.fieldOfView) * 0.5f);
    float tx = ty * cam.aspect;
    for (float d : {cam.nearClip, distance * 0.25f, distance * 0.5f, distance})
        for (float sx : {-1.f, 0.f, 1.f})
            for (float sy : {-1.f, 0.f, 1.f}) {
                // Points at depth d along the view axis, scaled down so that they lie within
                // `distance` of the camera as the shadow distance is measured.
                Vec3 local{sx * tx * d, sy * ty * d, d};
                float len = glm::length(local);
                if (len > distance) local *= distance / len;
                pts.push_back(cam.position + cam.rotation * local);
            }
    return pts;
}

TEST(ShadowFit, CastersInTheViewAndUpTowardsTheLightStayInsideTheSunsMap) {
    struct Pose {
        const char* what;
        Vec3 position;
        Vec3 euler;  // degrees
        float fov, aspect;
        Vec3 light;  // the way light travels
        float snap;
    };
    const Pose poses[] = {
        {"eye height, noon sun", {6, 1.75f, -22}, {-2, 35, 0}, 60, 16.f / 9, {0.2f, -1, 0.3f}, 0},
        {"looking straight down", {0, 40, 0}, {90, 0, 0}, 60, 16.f / 9, {0.3f, -0.8f, 0.1f}, 4},
        {"looking up at a tower", {-31, 1.75f, -40}, {-60, -20, 0}, 60, 4.f / 3, {-1, -0.3f, 0}, 4},
        {"low evening sun behind",
         {40, 1.75f, 106},
         {0, -80, 0},
         75,
         16.f / 9,
         {1, -0.1f, 0.2f},
         4},
        {"narrow scope view", {-36, 1.75f, -100}, {-3, -170, 0}, 8, 16.f / 9, {0.1f, -1, 0.5f}, 4},
        {"wide view, far out", {5000, 3, -7000}, {10, 200, 0}, 100, 21.f / 9, {0, -1, 0}, 0},
    };
    const float distance = 70, reach = 80;
    for (const Pose& p : poses) {
        for (float nudge : {0.f, 0.37f, 1.9f, 6.3f}) {
            ShadowCamera cam;
            cam.position = p.position + Vec3(nudge, 0, -nudge * 0.5f);
            cam.rotation = quatFromEulerDegrees(p.euler);
            cam.fieldOfView = p.fov;
            cam.aspect = p.aspect;
            SunShadow s = fitSunShadow(cam, distance, p.light, 2048, reach, p.snap);
            Vec3 towardsLight = -glm::normalize(p.light);
            for (const Vec3& v : lightingViewPoints(cam, distance)) {
                EXPECT_TRUE(lightingInsideMap(lightingClip(s.viewProj, v)))
                    << p.what << ", nudged " << nudge << ": a point in view falls outside";
                // Something standing up to `reach` towards the light still throws its shadow.
                EXPECT_TRUE(
                    lightingInsideMap(lightingClip(s.viewProj, v + towardsLight * (reach * 0.95f))))
                    << p.what << ", nudged " << nudge << ": a caster towards the light";
            }
        }
    }
}

TEST(ShadowFit, TheMapMovesInWholeTexelsAndKeepsItsSizeAsTheCameraTurns) {
    ShadowCamera cam;
    cam.position = {3, 1.75f, 4};
    const Vec3 light{0.3f, -1, 0.2f};
    const int res = 1024;
    SunShadow first = fitSunShadow(cam, 60, light, res, 50);
    const Vec3 post{10, 2, 30};  // a standing caster
    Vec3 c0 = lightingClip(first.viewProj, post);
    for (float step : {0.013f, 0.21f, 0.5f, 3.7f}) {
        for (float yaw : {0.f, 45.f, 170.f}) {
            cam.position = Vec3(3 + step, 1.75f, 4 - step * 0.7f);
            cam.rotation = quatFromEulerDegrees({0, yaw, 0});
            SunShadow s = fitSunShadow(cam, 60, light, res, 50);
            EXPECT_FLOAT_EQ(s.radius, first.radius) << "turned " << yaw;
            // Across the map, the post's shadow lands on the same texel grid.
            Vec3 c = lightingClip(s.viewProj, post);
            for (int a = 0; a < 2; ++a) {
                float texels = (c[a] - c0[a]) * res * 0.5f;
                EXPECT_NEAR(texels, std::round(texels), 0.02f)
                    << "moved " << step << " turned " << yaw << " axis " << a;
            }
        }
    }
    // With a snap the map stays put for small steps, so its still depth can be kept.
    cam.rotation = Quat(1, 0, 0, 0);
    cam.position = {0.2f, 1.75f, 0.2f};
    SunShadow a = fitSunShadow(cam, 60, light, res, 50, 4);
    cam.position = {0.6f, 1.75f, 0.5f};
    SunShadow b = fitSunShadow(cam, 60, light, res, 50, 4);
    EXPECT_EQ(a.viewProj, b.viewProj);
}

TEST(ShadowFit, ASpotsMapHoldsItsConeAndNotWhatIsBehindTheLamp) {
    Mat4 m = spotShadowMatrix({0, 5, 0}, {0, -1, 0}, 90, 12);
    EXPECT_TRUE(lightingInsideMap(lightingClip(m, {0, 0, 0})));
    EXPECT_TRUE(
        lightingInsideMap(lightingClip(m, {4, 0.5f, 0})));  // inside the 45 degree half-angle
    EXPECT_FALSE(
        lightingInsideMap(lightingClip(m, {6, 4, 0})));  // beside the lamp, out of the cone
    Vec4 behind = m * Vec4(0, 8, 0, 1);
    EXPECT_LE(behind.w, 0.f) << "above the lamp is behind its map";
}

FrameLight lightingLamp(Vec3 at, float range) {
    FrameLight l;
    l.position = at;
    l.range = range;
    l.color = {1, 1, 1};
    return l;
}

TEST(LightLists, ASurfaceTakesTheNearestLightsThatReachIt) {
    std::vector<FrameLight> lights;
    // Twelve lamps along a street, 4 m apart, each reaching 10 m.
    for (int i = 0; i < 12; ++i)
        lights.push_back(lightingLamp({4.f * static_cast<float>(i), 5, 0}, 10));
    lights.push_back(lightingLamp({100, 5, 0}, 10));  // far off: reaches nothing here
    FrameLight spot = lightingLamp({21, 5, 2}, 30);   // the nearest of all, but pointing away
    spot.spot = true;
    spot.direction = {0, 1, 0};
    spot.cosOuter = std::cos(glm::radians(20.f));
    lights.push_back(spot);
    FrameLight shadowed = lightingLamp({19, 5, 0}, 30);  // lit on its own with its shadow map
    shadowed.shadowSlot = 0;
    lights.push_back(shadowed);

    struct Case {
        const char* what;
        Vec3 center;
        float radius;
        int maxCount;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"mid-street, full list", {20, 0, 0}, 0.5f, 8, {5, 4, 6, 3, 7}},
        {"mid-street, short list", {20, 0, 0}, 0.5f, 2, {5, 4}},
        {"a big mesh reaches more", {20, 0, 0}, 4, 8, {5, 4, 6, 3, 7, 2, 8}},
        {"the street's end", {-6, 0, 0}, 0.5f, 8, {0}},
        {"nothing in reach", {60, 0, 0}, 0.5f, 8, {}},
        {"an empty list is allowed", {20, 0, 0}, 0.5f, 0, {}},
    };
    for (const Case& c : cases) {
        int out[kMaxLightsPerSurface] = {};
        int n = pickLights(lights, c.center, c.radius, c.maxCount, out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.want) << c.what;
    }
}

TEST(LightLists, TheGroundGridListsTheLightsNearestEachCell) {
    std::vector<FrameLight> lights;
    for (int i = 0; i < 10; ++i)
        lights.push_back(lightingLamp({2.f * static_cast<float>(i), 4, 0}, 7));
    FrameLight shadowed = lightingLamp({1, 4, 0}, 7);
    shadowed.shadowSlot = 1;
    lights.push_back(shadowed);
    LightGrid grid;
    grid.cellSize = 4;
    grid.build(lights, {0, 0, 0}, 40, 4);
    int out[kMaxLightsPerSurface];
    // The cell from x 0 to 4 (middle at 2): lamps at 2, then 0 and 4, then 6.
    int n = grid.lightsAt({1, 0, 1}, out);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(out[0], 1);
    EXPECT_TRUE((out[1] == 0 && out[2] == 2) || (out[1] == 2 && out[2] == 0));
    EXPECT_EQ(out[3], 3);
    EXPECT_EQ(grid.lightsAt({1, 0, 30}, out), 0) << "out of every lamp's reach";
    EXPECT_EQ(grid.lightsAt({500, 0, 0}, out), 0) << "off the grid";
}

TEST(SeeThrough, SeeThroughMeshesComeAfterTheOpaqueOnesFarthestFirst) {
    registerRenderComponents();
    Engine engine;
    ModelCache models{"."};
    auto add = [&](Vec3 at, float alpha, PrimitiveShape shape) {
        SceneObject* o = engine.createObject("M");
        o->setPosition(at);
        auto* m = o->addComponent<MeshRenderer>();
        m->shape = shape;
        m->color = {1, 1, 1, alpha};
    };
    // Glass of two kinds, mixed in with opaque boxes, at distances 3..30 from the eye.
    const float zs[] = {12, 3, 30, 7, 21, 16};
    for (int i = 0; i < 6; ++i)
        add({0, 0, zs[i]}, 0.4f, i % 2 ? PrimitiveShape::Box : PrimitiveShape::Sphere);
    add({0, 0, 10}, 1, PrimitiveShape::Box);
    add({0, 0, 25}, 1, PrimitiveShape::Box);
    std::vector<const MeshRenderer*> all(MeshRenderer::allRunning().begin(),
                                         MeshRenderer::allRunning().end());
    RenderQueue q;
    q.build(engine, models, all, nullptr, Vec3(0, 0, 0), 1000);
    std::vector<float> order;
    bool blended = false;
    for (const DrawBatch& b : q.batches()) {
        if (blended) {
            EXPECT_TRUE(b.blended) << "an opaque batch after a see-through one";
        }
        blended = blended || b.blended;
        if (b.blended)
            for (const DrawInstance& in : b.instances) order.push_back(in.model[3].z);
    }
    EXPECT_EQ(order, (std::vector<float>{30, 21, 16, 12, 7, 3}));

    // The eye moves past them: the order turns round.
    q.build(engine, models, all, nullptr, Vec3(0, 0, 40), 1000);
    order.clear();
    for (const DrawBatch& b : q.batches())
        if (b.blended)
            for (const DrawInstance& in : b.instances) order.push_back(in.model[3].z);
    EXPECT_EQ(order, (std::vector<float>{3, 7, 12, 16, 21, 30}));
}

}  // namespace
}  // namespace heist::test
