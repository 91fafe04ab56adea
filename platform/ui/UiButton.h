#pragma once
// UI button: click listeners run when a player (or a script) clicks an interactable button
// that is showing.
#include <string>

#include "platform/core/EventHook.h"
#include "platform/ui/UiElement.h"

namespace heist {

class UiButton : public UiElement {
public:
    bool interactable = true;
    /// Reachable with the keyboard and gamepad focus (UiNavigator). Off for HUD buttons that
    /// have their own key, so that menu keys never land on them during play.
    bool navigable = true;
    /// Scene-bound calls and run-time listeners, run on each accepted click.
    EventHook onClick;
    Color color{0.2f, 0.2f, 0.25f, 0.9f};
    /// Text of the button's own caption, if it has no TextLabel child.
    std::string caption;
    /// Size of the caption, canvas pixels.
    float fontSize = 28;
    /// A skin picture under content/ ("ui/skin/button_normal.png") drawn instead of the flat
    /// rectangle, tinted by `color` and the look; empty: the flat rectangle.
    std::string picture;
    /// Nine-slice border of `picture` in its own pixels (see ImageView::slice).
    float slice = 0;
    /// A picture under content/ ("ui/icons/play.png") drawn on the button: left of the caption,
    /// or in the middle of a button without one; tinted like the caption.
    std::string icon;
    /// The screen's main action: drawn in the skin's accent look (UiSkin).
    bool accent = false;

    /// A player's click. Returns false, with `why` filled, when the button is not showing
    /// (not running) or not interactable; the listeners do not run then.
    bool click(std::string* why = nullptr);
    void setInteractable(bool on) { interactable = on; }

    static void reflect(TypeBuilder<UiButton>& t);
};

}  // namespace heist
