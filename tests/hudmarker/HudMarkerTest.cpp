// Where the marker goes: over the target on screen, at the screen's edge with an arrow
// when the target is off screen or behind the view.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/hudmarker/HudMarker.h"
#include "platform/render/Camera.h"
#include "platform/ui/TextLabel.h"

namespace heist::test {
namespace {

TEST(HudMarker, OnScreenOverTheTargetOffScreenAtTheEdgeWithAnArrowOutward) {
    struct Case {
        const char* name;
        Vec3 target;
        bool onScreen;
        int arrow;
        Vec2 at;  // expected screen position; negative entries are not checked
    };
    // The camera at the origin looks along +z; the view's right is -x, up is +y. 1280 x 720,
    // an edge margin of 56 canvas pixels (= screen pixels at this size).
    const Case cases[] = {
        {"ahead", Vec3(0, 0, 10), true, -1, Vec2(640, 360)},
        {"far right", Vec3(-100, 0, 10), false, 0, Vec2(1280 - 56, 360)},
        {"far left", Vec3(100, 0, 10), false, 4, Vec2(56, 360)},
        {"high up", Vec3(0, 100, 10), false, 2, Vec2(640, 720 - 56)},
        {"up and right", Vec3(-60, 60, 10), false, 1, Vec2(-1, 720 - 56)},
        {"behind", Vec3(0, 0, -10), false, 6, Vec2(640, 56)},
        {"behind, to the right", Vec3(-5, 0, -10), false, 0, Vec2(1280 - 56, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        engine.screen().resize(1280, 720);
        SceneObject* cam = engine.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>()->fieldOfView = 60;
        SceneObject* t = engine.createObject("Target");
        t->setPosition(c.target);
        auto* m = t->addComponent<HudMarker>();
        m->targetOffset = Vec3(0);
        engine.step(1.0 / 60);
        EXPECT_EQ(m->onScreen, c.onScreen);
        EXPECT_EQ(m->arrow, c.arrow);
        if (c.at.x >= 0) {
            EXPECT_NEAR(m->screenPosition.x, c.at.x, 1);
        }
        if (c.at.y >= 0) {
            EXPECT_NEAR(m->screenPosition.y, c.at.y, 1);
        }
        EXPECT_NEAR(m->distance, glm::length(c.target), 1e-3f);
        SceneObject* label = engine.findByPath("HUD Markers/Target Marker/Distance");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->getComponent<TextLabel>()->text,
                  std::to_string(static_cast<int>(std::lround(glm::length(c.target)))) + " m");
        EXPECT_EQ(engine.findByPath("HUD Markers/Target Marker/Arrow")->activeSelf(), c.arrow >= 0);
    }
}

TEST(HudMarker, SwitchedOffItsMarkerHides) {
    Engine engine;
    SceneObject* cam = engine.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>();
    SceneObject* t = engine.createObject("Pawn Shop");
    t->setPosition(Vec3(0, 0, 20));
    auto* m = t->addComponent<HudMarker>();
    engine.step(1.0 / 60);
    SceneObject* v = engine.findByPath("HUD Markers/Pawn Shop Marker");
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->activeInHierarchy());
    m->setEnabled(false);
    engine.step(1.0 / 60);
    EXPECT_FALSE(v->activeInHierarchy());
}

}  // namespace
}  // namespace heist::test
