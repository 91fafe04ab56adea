#pragma once
// UiSkin: the look of the buttons of one canvas. Put on a Canvas (or any object above the
// buttons), it draws every UiButton below it that names no picture of its own with the skin's
// nine-slice pictures, one per look: "<button>_normal.png", "_hover.png", "_pressed.png" and
// "_disabled.png" (the accent set for buttons marked `accent`), untinted, with captions and
// icons in the skin's caption colours. Buttons with a picture of their own keep it.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class SceneObject;

class UiSkin : public ScriptComponent {
public:
    /// Picture sets under content/, without the "_<look>.png" ending.
    std::string button = "ui/skin/button";
    std::string accentButton = "ui/skin/button_accent";
    /// Nine-slice border of the pictures, in their own pixels.
    float slice = 20;
    Color caption = Color::white();
    Color accentCaption{0.055f, 0.078f, 0.133f, 1};
    Color disabledCaption{0.82f, 0.84f, 0.88f, 0.75f};

    static void reflect(TypeBuilder<UiSkin>& t);

    /// The nearest running skin on `o` or above it, or null.
    static const UiSkin* at(const SceneObject& o);
};

}  // namespace heist
