// Nine-slice layout: the corners of a skin picture keep their size while the element stretches,
// and a button with a skin picture shows it in its look's tint.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"

namespace heist::test {
namespace {

float area(const std::vector<UiQuad>& qs) {
    float a = 0;
    for (const UiQuad& q : qs) a += q.rect.w * q.rect.h;
    return a;
}

TEST(NineSlice, CornersStayUnscaledWhileEdgesAndMiddleStretch) {
    struct Case {
        const char* name;
        UiRect rect;
        float slice, scale;
        float corner;  // expected corner size on screen, both ways
    } cases[] = {
        {"wide button", {100, 50, 400, 80}, 20, 1, 20},
        {"tall panel", {0, 0, 120, 600}, 20, 1, 20},
        {"canvas at 1.5x", {10, 10, 600, 300}, 20, 1.5f, 30},
        {"exactly two borders", {0, 0, 40, 40}, 20, 1, 20},
    };
    for (const Case& c : cases) {
        const auto qs = nineSlice(c.rect, c.slice, c.scale, 64, 64);
        ASSERT_EQ(qs.size(), c.rect.w > 2 * c.corner ? 9u : 4u) << c.name;
        EXPECT_FLOAT_EQ(area(qs), c.rect.w * c.rect.h) << c.name;  // covers it, no overlap
        const UiQuad& bl = qs.front();
        const UiQuad& tr = qs.back();
        for (const UiQuad* q : {&bl, &tr}) {
            EXPECT_FLOAT_EQ(q->rect.w, c.corner) << c.name;
            EXPECT_FLOAT_EQ(q->rect.h, c.corner) << c.name;
            // The corner shows the picture's whole corner, 20 of 64 pixels, unstretched.
            EXPECT_FLOAT_EQ(q->s1 - q->s0, 20.f / 64) << c.name;
            EXPECT_FLOAT_EQ(q->t1 - q->t0, 20.f / 64) << c.name;
        }
        EXPECT_FLOAT_EQ(bl.rect.x, c.rect.x) << c.name;
        EXPECT_FLOAT_EQ(bl.rect.y, c.rect.y) << c.name;
        // Screen bottom-left is the picture's bottom-left (pictures store their top row first).
        EXPECT_FLOAT_EQ(bl.s0, 0) << c.name;
        EXPECT_FLOAT_EQ(bl.t1, 1) << c.name;
        EXPECT_FLOAT_EQ(tr.rect.x + tr.rect.w, c.rect.x + c.rect.w) << c.name;
        EXPECT_FLOAT_EQ(tr.t0, 0) << c.name;
    }
}

TEST(NineSlice, ARectangleSmallerThanItsBordersShrinksThemEvenly) {
    const auto qs = nineSlice({0, 0, 30, 100}, 20, 1, 64, 64);
    ASSERT_EQ(qs.size(), 6u);  // no middle column
    EXPECT_FLOAT_EQ(qs.front().rect.w, 15);
    EXPECT_FLOAT_EQ(qs.front().rect.h, 20);
    EXPECT_FLOAT_EQ(area(qs), 3000);
    EXPECT_TRUE(nineSlice({0, 0, 0, 10}, 20, 1, 64, 64).empty());
    // A border wider than half the picture takes half of it.
    const auto big = nineSlice({0, 0, 200, 200}, 50, 1, 64, 64);
    EXPECT_FLOAT_EQ(big.front().s1, 0.5f);
    EXPECT_FLOAT_EQ(big.front().rect.w, 32);
}

struct SkinnedUi : ::testing::Test {
    static void SetUpTestSuite() { registerUiComponents(); }
    Engine engine;
    UiDrawList list;
};

TEST_F(SkinnedUi, PicturesCarryTheirSliceAndASkinnedButtonItsLook) {
    engine.screen().resize(2560, 1440);  // canvas scale 2
    SceneObject* canvas = engine.createObject("Canvas");
    canvas->addComponent<Canvas>();
    auto* panel = engine.createObject("Panel", canvas)->addComponent<ImageView>();
    panel->picture = "ui/skin/panel.png";
    panel->slice = 20;
    auto* b = engine.createObject("Play", canvas)->addComponent<UiButton>();
    b->setCentered({0.5f, 0.5f}, {200, 60});
    b->picture = "ui/skin/button_normal.png";
    b->slice = 20;
    b->color = Color{0.8f, 0.8f, 0.8f, 1};

    list.build(engine, b);  // hovered
    ASSERT_EQ(list.items().size(), 2u);
    const UiItem& p = list.items()[0];
    EXPECT_EQ(p.kind, UiItemKind::Picture);
    EXPECT_EQ(p.slice, 20);
    EXPECT_EQ(p.sliceScale, 2);
    const UiItem& bi = list.items()[1];
    EXPECT_EQ(bi.kind, UiItemKind::Picture);
    EXPECT_EQ(bi.text, "ui/skin/button_normal.png");
    EXPECT_EQ(bi.slice, 20);
    EXPECT_FLOAT_EQ(bi.color.r, buttonTint(b->color, ButtonLook::Hovered).r);
    EXPECT_EQ(list.hit({1280, 720}), b);

    b->interactable = false;
    list.build(engine);
    EXPECT_FLOAT_EQ(list.items()[1].color.a, buttonTint(b->color, ButtonLook::Disabled).a);
}

}  // namespace
}  // namespace heist::test
