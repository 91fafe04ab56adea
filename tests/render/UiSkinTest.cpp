// The UI skin as drawn: fades that never delay what is showing, group opacity and size, the
// skin's pictures per button look, icons beside captions, and text outlines.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiSkin.h"

namespace heist::test {
namespace {

// Like the layout tests, but with one canvas ready in every test and a clock that can be advanced,
// because fades depend on engine time.
struct Skin : ::testing::Test {
    static void SetUpTestSuite() { registerUiComponents(); }
    Skin() {
        root = engine.createObject("Canvas");
        root->addComponent<Canvas>();
    }
    UiButton* button(SceneObject* parent, Vec2 anchor, Vec2 size, const char* name = "B") {
        auto* b = engine.createObject(name, parent)->addComponent<UiButton>();
        b->setCentered(anchor, size);
        return b;
    }
    // Returns the first item of that kind for the element, or null. The pointer leads into the
    // list's own items, so do not keep it across another build; copy the rectangle if it is needed
    // later.
    const UiItem* itemOf(const UiElement* e, UiItemKind kind, const UiDrawList& l) const {
        for (const UiItem& it : l.items())
            if (it.element == e && it.kind == kind) return &it;
        return nullptr;
    }
    void wait(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so 0.1 s is 6 steps even if the product
        // falls a little short of 6.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) engine.step(1.0 / 60);
    }
    Engine engine;
    SceneObject* root = nullptr;
    UiDrawList list;
};

TEST_F(Skin, APanelFadesInButItsButtonsTakeClicksFromTheFirstFrame) {
    SceneObject* dialog = engine.createObject("Dialog", root);
    // Hidden before the panel is added, so that setActive(true) below is what starts the fade.
    dialog->setActive(false);
    auto* panel = dialog->addComponent<Panel>();
    panel->color = {0, 0, 0, 0.8f};
    panel->fade = 0.2f;
    UiButton* ok = button(dialog, {0.5f, 0.5f}, {200, 80}, "Ok");
    // Longer than the 0.2 s fade: time spent hidden must not count, or the first step would
    // already find the panel opaque.
    wait(0.5);
    dialog->setActive(true);
    struct Step {
        double after;
        float fraction;  // of the full opacity
    } steps[] = {{0, 0}, {0.1, 0.5f}, {0.2, 1}, {1, 1}};
    // The step times are measured from the moment of showing, so only the difference to the time
    // already waited is added.
    double waited = 0;
    for (const Step& s : steps) {
        wait(s.after - waited);
        waited = s.after;
        list.build(engine);
        const UiItem* face = itemOf(panel, UiItemKind::Rect, list);
        ASSERT_NE(face, nullptr);
        // Halfway through the fade the panel's alpha is 0.8 x 0.5 = 0.4.
        EXPECT_NEAR(face->color.a, 0.8f * s.fraction, 0.05f) << s.after << " s";
        // The button's colour is left at its default, whose alpha is 0.9. It fades along with the
        // panel although only the panel has a fade set.
        EXPECT_NEAR(itemOf(ok, UiItemKind::Rect, list)->color.a, 0.9f * s.fraction, 0.05f);
        EXPECT_EQ(list.hit({640, 360}), ok) << "clickable " << s.after << " s after showing";
    }
}

TEST_F(Skin, AHiddenPanelFadesOutOnTopOnlyOnTheScreenAndOutOfThePointersReach) {
    // Created before the dialog, so it is drawn beneath it and can be hit only when the dialog no
    // longer takes the pointer.
    UiButton* behind = button(root, {0.5f, 0.5f}, {300, 100}, "Behind");
    SceneObject* dialog = engine.createObject("Dialog", root);
    auto* panel = dialog->addComponent<Panel>();
    panel->color = {0, 0, 0, 1};
    panel->fade = 0.2f;
    // Lets the fade-in finish, so the fade-out starts from full opacity.
    wait(1);
    // Two lists follow the same scene: one keeps hidden panels while they fade, as the screen
    // does, the other leaves them out, as input needs. Both are built once while the dialog is
    // still up.
    UiDrawList screen, layout;
    screen.fadeOutHidden = true;
    screen.build(engine);
    layout.build(engine);
    EXPECT_EQ(layout.hit({640, 360}), nullptr) << "the dialog covers the button";
    dialog->setActive(false);
    // An item without an element is what remains of a hidden panel. The result -1 lies outside the
    // range of alpha and means that no such item was found.
    auto ghostAlpha = [&] {
        float a = -1;
        for (const UiItem& it : screen.items())
            if (!it.element) a = it.color.a;
        return a;
    };
    screen.build(engine);
    layout.build(engine);
    EXPECT_NEAR(ghostAlpha(), 1, 0.01f) << "still drawn the moment it hides";
    EXPECT_EQ(screen.items().back().element, nullptr) << "on top of everything";
    EXPECT_EQ(screen.hit({640, 360}), behind) << "but the button under it is reachable at once";
    EXPECT_EQ(layout.hit({640, 360}), behind);
    for (const UiItem& it : layout.items())
        EXPECT_NE(it.element, nullptr) << "input layouts keep none";
    wait(0.1);
    screen.build(engine);
    EXPECT_NEAR(ghostAlpha(), 0.5f, 0.05f);
    // 0.1 + 0.15 = 0.25 s since hiding, past the 0.2 s fade.
    wait(0.15);
    screen.build(engine);
    EXPECT_EQ(ghostAlpha(), -1) << "gone once its fade has run";
}

TEST_F(Skin, GroupsMultiplyOpacityAndGrowFixedElementsAroundTheirAnchors) {
    SceneObject* controls = engine.createObject("Controls", root);
    auto* outer = controls->addComponent<UiGroup>();
    // A look area under the buttons, stretched over the screen.
    auto* area = engine.createObject("Area", controls)->addComponent<Panel>();
    area->color = {1, 1, 1, 0.5f};
    // A group inside a group: the button is under both, the area only under the outer one.
    SceneObject* inner = engine.createObject("Inner", controls);
    auto* innerGroup = inner->addComponent<UiGroup>();
    UiButton* fire = button(inner, {0.9f, 0.2f}, {100, 100}, "Fire");
    auto* caption = engine.createObject("Caption", &fire->object())->addComponent<TextLabel>();
    caption->text = "Fire";
    caption->fontSize = 20;
    list.build(engine);
    // Copied by value, because the next build replaces the items these rectangles come from.
    const UiRect before = itemOf(fire, UiItemKind::Rect, list)->rect;
    const UiRect areaBefore = itemOf(area, UiItemKind::Rect, list)->rect;

    outer->alpha = 0.5f;
    innerGroup->alpha = 0.5f;
    outer->scale = 1.5f;
    list.build(engine);
    const UiItem* face = itemOf(fire, UiItemKind::Rect, list);
    // The button's default alpha of 0.9 is multiplied by both groups, 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(face->color.a, 0.9f * 0.25f);
    // Only the outer group applies here: its own 0.5 times 0.5.
    EXPECT_FLOAT_EQ(itemOf(area, UiItemKind::Rect, list)->color.a, 0.25f);
    // A width of 100 becomes 150 around the same centre, 25 more on each side. The point 10 pixels
    // past the old right edge, tested below, therefore falls on the button.
    EXPECT_FLOAT_EQ(face->rect.w, before.w * 1.5f);
    EXPECT_FLOAT_EQ(face->rect.x + face->rect.w / 2, before.x + before.w / 2) << "same centre";
    EXPECT_FLOAT_EQ(face->rect.y + face->rect.h / 2, before.y + before.h / 2);
    EXPECT_FLOAT_EQ(itemOf(area, UiItemKind::Rect, list)->rect.w, areaBefore.w)
        << "a stretched element keeps its area";
    // The caption has no group of its own but scales with the button it belongs to: 20 x 1.5 = 30.
    EXPECT_FLOAT_EQ(itemOf(caption, UiItemKind::Text, list)->fontPixels, 30);
    EXPECT_EQ(list.hit({before.x + before.w + 10, before.y + before.h / 2}), fire)
        << "the grown part takes the pointer too";
}

TEST_F(Skin, TheSkinDrawsEachLookWithItsOwnPictureAndButtonsWithTheirOwnKeepThem) {
    // The skin sits on the canvas object and applies to the buttons beneath it.
    auto* skin = root->addComponent<UiSkin>();
    UiButton* b = button(root, {0.3f, 0.5f}, {200, 60}, "Plain");
    b->caption = "Go";
    UiButton* own = button(root, {0.7f, 0.5f}, {200, 60}, "Own");
    own->picture = "ui/own.png";
    own->color = {0.2f, 0.4f, 0.6f, 1};
    struct Case {
        bool accent, hovered, pressed, interactable;
        const char* picture;
        Color caption;
    } cases[] = {
        {false, false, false, true, "ui/skin/button_normal.png", skin->caption},
        {false, true, false, true, "ui/skin/button_hover.png", skin->caption},
        {false, true, true, true, "ui/skin/button_pressed.png", skin->caption},
        {false, false, false, false, "ui/skin/button_disabled.png", skin->disabledCaption},
        {true, false, false, true, "ui/skin/button_accent_normal.png", skin->accentCaption},
        {true, true, true, true, "ui/skin/button_accent_pressed.png", skin->accentCaption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        b->accent = c.accent;
        b->interactable = c.interactable;
        // The pressed cases are hovered as well, so they also check that pressed comes before
        // hovered.
        list.build(engine, c.hovered ? b : nullptr, c.pressed ? b : nullptr);
        // With a skin the face is a Picture item, where a plain button has a Rect. Icons are
        // pictures too, but this button has none, so the first match is the face.
        const UiItem* face = itemOf(b, UiItemKind::Picture, list);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text, c.picture);
        EXPECT_EQ(face->color, Color::white()) << "skin pictures are drawn as they are";
        EXPECT_FLOAT_EQ(face->slice, skin->slice);
        EXPECT_EQ(itemOf(b, UiItemKind::Text, list)->color, c.caption);
        EXPECT_TRUE(face->catchesPointer);
    }
    list.build(engine, own);
    const UiItem* ownFace = itemOf(own, UiItemKind::Picture, list);
    EXPECT_EQ(ownFace->text, "ui/own.png");
    // A button with its own picture is tinted by its own colour for each look, where a skinned one
    // changes picture and stays white.
    EXPECT_EQ(ownFace->color, buttonTint(own->color, ButtonLook::Hovered));
}

TEST_F(Skin, IconsSitBesideTheirCaptionOrAloneInTheMiddleAndTextKeepsItsRim) {
    UiButton* play = button(root, {0.5f, 0.6f}, {360, 72}, "Play");
    play->caption = "Play";
    play->icon = "ui/icons/play.png";
    UiButton* pause = button(root, {0.9f, 0.9f}, {64, 64}, "Pause");
    pause->icon = "ui/icons/pause.png";
    auto* timer = engine.createObject("Timer", root)->addComponent<TextLabel>();
    timer->text = "04 : 59";
    timer->outline = {0, 0, 0, 0.8f};
    timer->outlineWidth = 2;
    // Must come before the build, since the canvas scale is worked out there.
    engine.screen().resize(2560, 1440);  // a canvas scale of 2
    list.build(engine);

    // Matches the path as well as the kind, so that a face drawn as a picture is not taken for the
    // icon. It returns a copy, and a default item when there is no icon.
    auto iconOf = [&](const UiButton* b) {
        for (const UiItem& it : list.items())
            if (it.element == b && it.kind == UiItemKind::Picture && it.text == b->icon) return it;
        return UiItem{};
    };
    // No skin is attached here, so the button face is a Rect item.
    const UiRect face = itemOf(play, UiItemKind::Rect, list)->rect;
    const UiItem icon = iconOf(play);
    const UiItem* cap = itemOf(play, UiItemKind::Text, list);
    ASSERT_NE(cap, nullptr);
    EXPECT_FALSE(icon.catchesPointer);
    EXPECT_GE(icon.rect.x, face.x);
    EXPECT_LE(icon.rect.x + icon.rect.w, cap->rect.x) << "the icon left of the caption";
    EXPECT_LE(cap->rect.x + cap->rect.w, face.x + face.w + 0.01f);
    EXPECT_NEAR(icon.rect.y + icon.rect.h / 2, face.y + face.h / 2, 0.01f);
    const float leftGap = icon.rect.x - face.x;
    // The face is 360 x 2 = 720 pixels wide, so the gap must exceed 144. An icon pinned to the
    // left edge would fail.
    EXPECT_GT(leftGap, face.w * 0.2f) << "icon and a short caption are centred together";

    const UiRect pauseFace = itemOf(pause, UiItemKind::Rect, list)->rect;
    const UiItem alone = iconOf(pause);
    // Without a caption the icon is centred on the face in both directions.
    EXPECT_NEAR(alone.rect.x + alone.rect.w / 2, pauseFace.x + pauseFace.w / 2, 0.01f);
    EXPECT_NEAR(alone.rect.y + alone.rect.h / 2, pauseFace.y + pauseFace.h / 2, 0.01f);

    const UiItem* text = itemOf(timer, UiItemKind::Text, list);
    EXPECT_EQ(text->outline, (Color{0, 0, 0, 0.8f}));
    EXPECT_FLOAT_EQ(text->outlinePixels, 4) << "canvas pixels times the canvas scale";
}

}  // namespace
}  // namespace heist::test
