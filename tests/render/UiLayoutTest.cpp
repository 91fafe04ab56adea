/*
 * Builds small canvases, lays them out into a draw list and checks which element a screen point
 * reaches and what each drawn item carries. The fixture holds one Engine and one UiDrawList: tests
 * add elements to the engine, call build(), and then read hit() and items(). The list shows the
 * scene as of its last build, so a change to the screen, an anchor, a colour or a state counts
 * only after another build. Hover and press are passed to build() as arguments, which lets a look
 * be tested without moving a pointer.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"

namespace heist::test {
namespace {

struct UiLayout : ::testing::Test {
    static void SetUpTestSuite() { registerUiComponents(); }
    SceneObject* canvas(int sortOrder = 0) {
        SceneObject* o = engine.createObject("Canvas");
        o->addComponent<Canvas>()->sortOrder = sortOrder;
        return o;
    }
    // The size is in canvas pixels, which equal screen pixels only at 1280x720.
    UiButton* button(SceneObject* parent, Vec2 anchor, Vec2 size, const char* name = "B") {
        auto* b = engine.createObject(name, parent)->addComponent<UiButton>();
        b->setCentered(anchor, size);
        return b;
    }
    Engine engine;
    UiDrawList list;
};

TEST_F(UiLayout, ButtonsAreHitWhereTheirAnchorsPlaceThemOnAnyScreen) {
    struct Case {
        int w, h;
        Vec2 anchor;
        Vec2 inside, outside;  // screen pixels, origin bottom-left
    } cases[] = {
        // Reference 1280x720: a 200x100 button at the centre spans 540..740 x 310..410.
        {1280, 720, {0.5f, 0.5f}, {545, 315}, {535, 315}},
        // Top-right corner anchor: the button hangs half outside, 1180..1280 x 670..720 inside.
        {1280, 720, {1, 1}, {1275, 715}, {1170, 715}},
        // Twice the size: offsets scale by 2, so 400x200 around the centre.
        {2560, 1440, {0.5f, 0.5f}, {1085, 625}, {1075, 625}},
        // A wide screen scales by the height (720 -> 1080: 1.5), centred at 1280.
        {2560, 1080, {0.5f, 0.5f}, {1280 - 149, 540}, {1280 - 151, 540}},
    };
    SceneObject* c = canvas();
    UiButton* b = button(c, {0.5f, 0.5f}, {200, 100});
    // One button serves all cases, so the screen size and the anchor are both set before each
    // build. The points lie close to the left edge: at 2560x1440 it is 1280 - 200 = 1080, between
    // 1075 and 1085.
    for (const auto& k : cases) {
        engine.screen().resize(k.w, k.h);
        b->setCentered(k.anchor, {200, 100});
        list.build(engine);
        EXPECT_EQ(list.hit(k.inside), b)
            << k.w << "x" << k.h << " at (" << k.inside.x << "," << k.inside.y << ")";
        EXPECT_EQ(list.hit(k.outside), nullptr)
            << k.w << "x" << k.h << " at (" << k.outside.x << "," << k.outside.y << ")";
    }
}

TEST_F(UiLayout, TheTopmostItemTakesThePointer) {
    SceneObject* low = canvas(0);
    SceneObject* high = canvas(5);
    UiButton* under = button(low, {0.5f, 0.5f}, {300, 300}, "Under");
    UiButton* later = button(low, {0.5f, 0.5f}, {100, 100}, "Later");
    list.build(engine);
    EXPECT_EQ(list.hit({640, 360}), later) << "drawn later within a canvas is on top";
    // Under spans x 490..790 and Later 590..690, so x = 520 lies only on Under.
    EXPECT_EQ(list.hit({640 - 120, 360}), under);

    // A panel with a background on a higher canvas covers the buttons; a clear one does not.
    auto* cover = engine.createObject("Cover", high)->addComponent<Panel>();
    list.build(engine);
    EXPECT_EQ(list.hit({640, 360}), later) << "a panel without background lets the pointer through";
    cover->color = {0, 0, 0, 0.8f};
    list.build(engine);
    // The panel takes the pointer but is not a button, so the result is null, the same as for an
    // empty spot.
    EXPECT_EQ(list.hit({640, 360}), nullptr);
    cover->object().setActive(false);
    list.build(engine);
    EXPECT_EQ(list.hit({640, 360}), later);

    // Text and pictures inside a button reach the button.
    auto* icon = engine.createObject("Icon", &later->object())->addComponent<ImageView>();
    icon->picture = "ui/coin.png";
    auto* label = engine.createObject("Label", &later->object())->addComponent<TextLabel>();
    label->text = "Go";
    list.build(engine);
    // The icon and the label are drawn over the button, yet the hit is still the button and not
    // one of its children.
    EXPECT_EQ(list.hit({640, 360}), later);
}

TEST_F(UiLayout, HiddenButtonsAreNotHitAndLooksFollowTheState) {
    SceneObject* c = canvas();
    UiButton* b = button(c, {0.5f, 0.5f}, {200, 100});
    b->color = {0.2f, 0.4f, 0.6f, 1};
    // The second argument is the hovered button, the third the pressed one.
    list.build(engine, b, nullptr);
    ASSERT_FALSE(list.items().empty());
    EXPECT_EQ(list.items()[0].color, buttonTint(b->color, ButtonLook::Hovered));
    // Hovered and pressed at once gives the pressed look.
    list.build(engine, b, b);
    EXPECT_EQ(list.items()[0].color, buttonTint(b->color, ButtonLook::Pressed));
    // Disabled wins over both, although the button is still passed as hovered and pressed.
    b->interactable = false;
    list.build(engine, b, b);
    EXPECT_EQ(list.items()[0].color, buttonTint(b->color, ButtonLook::Disabled));
    EXPECT_EQ(list.hit({640, 360}), b) << "a disabled button still swallows the click";

    Color base = b->color;
    Color hover = buttonTint(base, ButtonLook::Hovered),
          press = buttonTint(base, ButtonLook::Pressed),
          off = buttonTint(base, ButtonLook::Disabled);
    // The channel sums stand in for brightness: the base is 0.2 + 0.4 + 0.6 = 1.2, hovering must
    // exceed it and pressing must fall below it. Disabled is told apart by its lower alpha.
    EXPECT_GT(hover.r + hover.g + hover.b, base.r + base.g + base.b);
    EXPECT_LT(press.r + press.g + press.b, base.r + base.g + base.b);
    EXPECT_LT(off.a, base.a);

    // Disabling the component goes further than clearing interactable: the button is neither drawn
    // nor hit, so it no longer swallows the click.
    b->setEnabled(false);
    list.build(engine);
    EXPECT_EQ(list.hit({640, 360}), nullptr);
    EXPECT_TRUE(list.items().empty());
}

TEST_F(UiLayout, ItemsCarryTextPicturesAndCanvasScale) {
    // Twice the 1280x720 reference in both directions, so the canvas scale is 2 and the font size
    // 40 becomes 80 screen pixels.
    engine.screen().resize(2560, 1440);
    SceneObject* c = canvas();
    auto* label = engine.createObject("Title", c)->addComponent<TextLabel>();
    label->text = "Mission 1";
    label->fontSize = 40;
    auto* pic = engine.createObject("Coin", c)->addComponent<ImageView>();
    pic->picture = "ui/coin.png";
    auto* empty = engine.createObject("Empty", c)->addComponent<TextLabel>();
    empty->text = "";
    list.build(engine);
    ASSERT_EQ(list.items().size(), 2u) << "empty text draws nothing";
    // Siblings are listed in the order they were created, so the title comes before the coin.
    EXPECT_EQ(list.items()[0].kind, UiItemKind::Text);
    EXPECT_FLOAT_EQ(list.items()[0].fontPixels, 80) << "font size is in canvas pixels";
    EXPECT_EQ(list.items()[1].kind, UiItemKind::Picture);
    // A picture item keeps its file path in the same text field that holds the words of a text
    // item.
    EXPECT_EQ(list.items()[1].text, "ui/coin.png");
}

}  // namespace
}  // namespace heist::test
