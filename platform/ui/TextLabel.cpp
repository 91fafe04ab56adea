/*
 * Holds the text and picture setters of the UI elements and the fields they expose to reflection.
 * Changes are traced to the log only while the element runs, and a label also traces its text when
 * enabled.
 */
#include "platform/ui/TextLabel.h"

#include "platform/core/Codecs.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace heist {

const std::vector<std::pair<std::string_view, TextAlign>>& EnumNames<TextAlign>::names() {
    static const std::vector<std::pair<std::string_view, TextAlign>> n = {
        {"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}};
    return n;
}

void TextLabel::setText(std::string value) {
    // Callers may set the text every frame, as showLoadPercent does; an equal string ends here, so
    // only real changes are logged.
    if (value == text) return;
    text = std::move(value);
    if (running()) Log::trace("text " + object().path() + " = \"" + text + "\"");
}

void TextLabel::onEnable() {
    // Reports text that was loaded or set while the label was not running, which setText leaves
    // untraced.
    if (!text.empty()) Log::trace("text " + object().path() + " = \"" + text + "\"");
}

void TextLabel::reflect(TypeBuilder<TextLabel>& t) {
    t.base<UiElement>()
        .field("text", &TextLabel::text)
        .field("color", &TextLabel::color)
        .field("fontSize", &TextLabel::fontSize)
        .range(1, 1000)
        .field("align", &TextLabel::align)
        .field("outline", &TextLabel::outline)
        .field("outlineWidth", &TextLabel::outlineWidth)
        .range(0, 32);
}

void ImageView::setPicture(std::string path) {
    // Setting the same path again is a no-op and adds no trace line.
    if (path == picture) return;
    picture = std::move(path);
    if (running()) Log::trace("picture " + object().path() + " = " + picture);
}

void ImageView::reflect(TypeBuilder<ImageView>& t) {
    t.base<UiElement>()
        .field("picture", &ImageView::picture)
        .field("color", &ImageView::color)
        .field("preserveAspect", &ImageView::preserveAspect)
        .field("slice", &ImageView::slice);
}

}  // namespace heist
