#pragma once
// The immediate-mode GUI: components call Gui::label from onGui; the labels of a frame are
// drawn over everything else by the renderer and kept for inspection until the next frame's
// onGui phase begins.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/UiElement.h"

namespace heist {

struct GuiLabel {
    UiRect rect;  ///< screen pixels, origin top-left as immediate-mode GUIs use
    std::string text;
    Color color = Color::white();
    float fontSize = 24;
};

class Gui {
public:
    static void label(const UiRect& rect, std::string text, Color color = Color::white(),
                      float fontSize = 24);
    /// Labels drawn in the last GUI phase.
    static const std::vector<GuiLabel>& labels();
    /// Called by the engine before the GUI phase of each frame.
    static void beginPhase();
};

}  // namespace heist
