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
    UiRect rect;                          ///< screen pixels, origin bottom-left
    Color color;                          ///< tint, already including the button look
    std::string text;                     ///< Text: the string; Picture: the path under content/
    float fontPixels = 0;                 ///< Text: em size in screen pixels
    TextAlign align = TextAlign::Center;  ///< Text
    bool preserveAspect = false;          ///< Picture
    bool catchesPointer = false;
    const UiElement* element = nullptr;  ///< valid during the frame it was built in
};

class UiDrawList {
public:
    /// Lays out every running canvas of `engine`. `hovered`, `pressed` and `focused` (the
    /// keyboard and gamepad focus, drawn with an outline) give the buttons' looks; any may be
    /// null.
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
    void walk(const SceneObject& o, float canvasScale, const Looks& looks);
    std::vector<UiItem> items_;
};

}  // namespace heist
