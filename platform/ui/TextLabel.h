#pragma once
// UI text whose string and colour the game sets.
#include <string>

#include "platform/ui/UiElement.h"

namespace heist {

enum class TextAlign { Left, Center, Right };
template <>
struct EnumNames<TextAlign> {
    static const std::vector<std::pair<std::string_view, TextAlign>>& names();
};

class TextLabel : public UiElement {
public:
    std::string text;
    Color color = Color::white();
    float fontSize = 32;  ///< canvas pixels
    TextAlign align = TextAlign::Center;
    /// A rim drawn around every glyph, so the text reads over any background (HUD text over
    /// the world); alpha 0: none.
    Color outline{0, 0, 0, 0};
    float outlineWidth = 2;  ///< canvas pixels

    /// Sets the text; a visible label whose text changes reports it in headless runs.
    void setText(std::string value);
    void setColor(Color c) { color = c; }
    const std::string& getText() const { return text; }

    void onEnable() override;
    static void reflect(TypeBuilder<TextLabel>& t);
};

/// UI picture, swapped by the game. `picture` is a path under content/ ("ui/sound_on.png").
class ImageView : public UiElement {
public:
    std::string picture;
    Color color = Color::white();
    bool preserveAspect = true;
    /// Nine-slice border, in the picture's own pixels: the corners keep their size (times the
    /// canvas scale) however the element stretches, the edges stretch one way, the middle both.
    /// 0 draws the whole picture stretched (or fitted, with preserveAspect).
    float slice = 0;

    void setPicture(std::string path);
    static void reflect(TypeBuilder<ImageView>& t);
};

}  // namespace heist
