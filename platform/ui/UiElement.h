#pragma once
#include <string>
#include <vector>
// UI layout: every UI component is a UiElement with a rectangle anchored in its parent's.
//
// Anchors are fractions of the parent rectangle (0,0 bottom-left .. 1,1 top-right); offsets
// are canvas pixels added to the anchored corners. A root element (no UiElement above it) is
// laid out in its Canvas's reference resolution, scaled to the screen. With `fitSafeArea`
// the canvas area is the screen's safe area instead of the whole screen.
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;  ///< screen pixels, origin bottom-left
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

class UiElement : public ScriptComponent {
public:
    Vec2 anchorMin{0, 0};
    Vec2 anchorMax{1, 1};
    Vec2 offsetMin{0, 0};
    Vec2 offsetMax{0, 0};

    /// Rectangle on screen, resolved through the parent elements and the canvas.
    UiRect screenRect() const;
    /// Screen pixels per canvas pixel of this element's offsets: the canvas's scale times the
    /// scale of the UiGroups it lies in.
    float pixelScale() const;
    /// Sets anchors to a point and the size around it (a fixed-size element).
    void setCentered(Vec2 anchor, Vec2 size);

    static void reflect(TypeBuilder<UiElement>& t);
};

/// The root of a UI tree: reference resolution and draw order.
class Canvas : public UiElement {
public:
    float referenceWidth = 1280;
    float referenceHeight = 720;
    int sortOrder = 0;
    /// Scale from canvas pixels to screen pixels (match the smaller ratio).
    float scale() const;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<Canvas>& t);
    /// Running canvases of every engine, in the order they started (drawing sorts them).
    static const std::vector<Canvas*>& allRunning();
};

/// A panel: a rectangle with an optional background colour. Panels report when they show or
/// hide in headless runs, as a player would see a screen appear.
class Panel : public UiElement {
public:
    Color color{0, 0, 0, 0};
    /// A skin picture under content/ ("ui/skin/panel.png") drawn tinted by `color` instead of
    /// the flat rectangle; empty: the rectangle.
    std::string picture;
    /// Nine-slice border of `picture` in its own pixels (see ImageView::slice).
    float slice = 0;
    /// Real seconds over which the panel and everything on it fades in when it shows, and out
    /// when it hides; 0: at once. Only the picture fades: the panel is there (its buttons take
    /// clicks, headless runs report it) from the moment it shows until the moment it hides.
    float fade = 0;

    /// How far the fade-in has come at real time `now`: 0 just shown .. 1 done.
    float fadeIn(double now) const;

    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<Panel>& t);

private:
    double shownAt_ = -1e9;
};

}  // namespace heist
