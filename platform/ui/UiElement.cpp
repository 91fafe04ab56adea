/*
 * Resolves anchored rectangles to screen pixels and keeps the list of running canvases. An element
 * asks the nearest element above it for its rectangle, which recurses up to the root, where the
 * screen size is the base. Offsets are multiplied by the canvas scale and the group scales, while
 * anchors are fractions of the parent and need no scaling. Nothing is cached, so a changed anchor,
 * scale or screen size shows in the next call.
 */
#include "platform/ui/UiElement.h"

#include <algorithm>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiGroup.h"

namespace heist {

void UiElement::reflect(TypeBuilder<UiElement>& t) {
    t.field("anchorMin", &UiElement::anchorMin)
        .field("anchorMax", &UiElement::anchorMax)
        .field("offsetMin", &UiElement::offsetMin)
        .field("offsetMax", &UiElement::offsetMax);
}

void UiElement::setCentered(Vec2 anchor, Vec2 size) {
    anchorMin = anchorMax = anchor;
    // With both anchors on one point the parent's size drops out: a size of 200 by 50 gives
    // offsets from (-100, -25) to (100, 25).
    offsetMin = -size * 0.5f;
    offsetMax = size * 0.5f;
}

float UiElement::pixelScale() const {
    const Canvas* canvas = object().getComponentInParent<Canvas>();
    // An element with no canvas above it still gets the group scales, over a canvas scale of 1.
    return (canvas ? canvas->scale() : 1.f) * UiGroup::scaleAt(object());
}

UiRect UiElement::screenRect() const {
    // The parent rectangle: the nearest UiElement above, else the screen (or its safe area).
    const SceneObject* p = object().parent();
    const UiElement* parentEl = nullptr;
    for (; p && !parentEl; p = p->parent()) parentEl = p->getComponent<UiElement>();
    const float scale = pixelScale();
    UiRect base;
    if (parentEl) {
        base = parentEl->screenRect();
    } else {
        const Screen& s = const_cast<Engine&>(engine()).screen();
        base = {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
        // A canvas with no element above it fills the screen; its own anchors and offsets are not
        // used.
        if (dynamic_cast<const Canvas*>(this)) return base;
    }
    UiRect r;
    // For example, on a base 1920 wide with scale 1.5, anchors at 0.5 and offsets of -100 and 100
    // give 960 - 150 = 810 and 960 + 150 = 1110, so a width of 300.
    float x0 = base.x + base.w * anchorMin.x + offsetMin.x * scale;
    float y0 = base.y + base.h * anchorMin.y + offsetMin.y * scale;
    float x1 = base.x + base.w * anchorMax.x + offsetMax.x * scale;
    float y1 = base.y + base.h * anchorMax.y + offsetMax.y * scale;
    r.x = x0;
    r.y = y0;
    // Offsets that cross over give an empty rectangle at x0, not a negative width.
    r.w = std::max(0.f, x1 - x0);
    r.h = std::max(0.f, y1 - y0);
    return r;
}

float Canvas::scale() const {
    const Screen& s = const_cast<Engine&>(engine()).screen();
    if (referenceWidth <= 0 || referenceHeight <= 0) return 1.f;
    // The smaller ratio keeps the whole reference area on screen: 1920 by 720 against 1280 by 720
    // gives min(1.5, 1) = 1.
    return std::min(static_cast<float>(s.width) / referenceWidth,
                    static_cast<float>(s.height) / referenceHeight);
}

namespace {
std::vector<Canvas*>& canvases() {
    static std::vector<Canvas*> list;  // non-owning; entries leave on disable
    return list;
}
}  // namespace

const std::vector<Canvas*>& Canvas::allRunning() {
    return canvases();
}

void Canvas::onEnable() {
    canvases().push_back(this);
}

void Canvas::onDisable() {
    std::erase(canvases(), this);
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.base<UiElement>()
        .field("referenceWidth", &Canvas::referenceWidth)
        .range(1, 16384)
        .field("referenceHeight", &Canvas::referenceHeight)
        .range(1, 16384)
        .field("sortOrder", &Canvas::sortOrder)
        .range(-32768, 32767);
}

void Panel::reflect(TypeBuilder<Panel>& t) {
    t.base<UiElement>()
        .field("color", &Panel::color)
        .field("picture", &Panel::picture)
        .field("slice", &Panel::slice)
        .range(0, 4096)
        .field("fade", &Panel::fade)
        .range(0, 10);
}

float Panel::fadeIn(double now) const {
    // Also keeps a zero fade out of the division below. With a fade of 0.5 shown at 10, a `now` of
    // 10.2 gives 0.4.
    if (!(fade > 0)) return 1;
    return static_cast<float>(std::clamp((now - shownAt_) / fade, 0.0, 1.0));
}

void Panel::onEnable() {
    // Callers of fadeIn must pass a time from this same real-time clock.
    shownAt_ = engine().time().realTime;
    Log::trace("shows " + object().path());
}

void Panel::onDisable() {
    if (!object().destroyed()) Log::trace("hides " + object().path());
}

}  // namespace heist
