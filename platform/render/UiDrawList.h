#pragma once
// UiDrawList: what the UI shows this frame, in drawing order, with screen rectangles.
//
// Canvases draw in ascending sortOrder (ties in hierarchy order); inside a canvas objects draw
// depth first, parents before children, so later items cover earlier ones. The same order
// decides which button a pointer hits: the topmost item under the pointer that catches
// pointers (a button, a picture, or a panel with a visible background) takes the hit, and the
// hit goes to the nearest UiButton on that item's object or its parents.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiElement.h"

namespace heist {

class Engine;

enum class UiItemKind { Rect, Picture, Text };

/// How a button looks at the moment.
enum class ButtonLook { Normal, Hovered, Pressed, Disabled };

/// The colour of the outline around the focused button.
inline constexpr Color kFocusOutline{1.f, 0.85f, 0.25f, 1.f};

/// The tint a button of colour `base` shows in `look`.
Color buttonTint(Color base, ButtonLook look);

struct UiItem {
    UiItemKind kind = UiItemKind::Rect;
    UiRect rect;  ///< screen pixels, origin bottom-left
    /// Tint, already including the button look, the groups' opacity and any fade.
    Color color;
    std::string text;                     ///< Text: the string; Picture: the path under content/
    float fontPixels = 0;                 ///< Text: em size in screen pixels
    TextAlign align = TextAlign::Center;  ///< Text
    Color outline{0, 0, 0, 0};            ///< Text: rim colour (alpha 0: none)
    float outlinePixels = 0;              ///< Text: rim width in screen pixels
    bool preserveAspect = false;          ///< Picture
    float slice = 0;       ///< Picture: nine-slice border in picture pixels (0: none)
    float sliceScale = 1;  ///< Picture: screen pixels per picture pixel of that border
    bool catchesPointer = false;
    /// Valid during the frame it was built in; null for what a hidden panel leaves fading out.
    const UiElement* element = nullptr;
};

/// One textured quad: a screen rectangle and the part of the picture on it, (s0, t0) its
/// top-left and (s1, t1) its bottom-right in texture coordinates (0..1, top row at t = 0).
struct UiQuad {
    UiRect rect;
    float s0 = 0, t0 = 0, s1 = 1, t1 = 1;
};

/// Lays a nine-slice picture of `pictureW` x `pictureH` pixels with a border of `slice` picture
/// pixels over `rect`: corners `slice` x `scale` screen pixels square, edges stretched along
/// their length, the middle both ways. A rectangle smaller than its two borders shrinks them
/// evenly. Returns the quads that have area (at most nine), left to right, bottom to top.
std::vector<UiQuad> nineSlice(const UiRect& rect, float slice, float scale, float pictureW,
                              float pictureH);

/// The picture a skinned button shows in `look`: "<set>_normal.png" and so on.
std::string skinPicture(const std::string& set, ButtonLook look);

class UiDrawList {
public:
    /// Keep drawing what a hidden panel with a fade showed, fading out over the panel's fade
    /// time, above everything else and out of the pointer's reach (the screen's list; layouts
    /// built for input leave it off).
    bool fadeOutHidden = false;

    /// Lays out every running canvas of `engine`. `hovered`, `pressed` and `focused` (the
    /// keyboard and gamepad focus, drawn with an outline) give the buttons' looks; any may be
    /// null. Fades follow the engine's real time.
    void build(Engine& engine, const UiButton* hovered = nullptr, const UiButton* pressed = nullptr,
               const UiButton* focused = nullptr);
    const std::vector<UiItem>& items() const { return items_; }

    /// The button a pointer at `pixel` (origin bottom-left) would reach, or null when the
    /// topmost item there is not part of a button (or nothing is there). Not-interactable
    /// buttons are returned too: they swallow the click without acting.
    UiButton* hit(Vec2 pixel) const;

private:
    struct Looks {
        const UiButton* hovered;
        const UiButton* pressed;
        const UiButton* focused;
    };
    struct Walk {
        float scale;    // canvas pixels to screen pixels (the groups' scale included)
        float alpha;    // opacity of the groups and fades above
        bool inFading;  // inside a panel with a fade (its items are kept as one)
    };
    void walk(const SceneObject& o, Walk w);
    void addButton(const UiButton& button, const SceneObject& o, const Walk& w);
    void endFades();

    struct Fading {
        const void* panel;
        float seconds;
        std::vector<UiItem> items;
    };
    struct Ghost {
        double since;
        float seconds;
        std::vector<UiItem> items;
    };
    std::vector<UiItem> items_;
    Looks looks_{};
    double now_ = 0;
    std::vector<Fading> fading_, lastFading_;
    std::vector<Ghost> ghosts_;
};

}  // namespace heist
