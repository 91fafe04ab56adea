/*
 * Turns screen touches into values on the engine's input overlay. A control signs in with
 * TouchInput when enabled, and TouchInput then calls process on it each frame while it runs.
 * process claims a newly begun touch, keeps its id in held_ and follows that id until the touch
 * ends or vanishes. TouchControls works apart from this: it applies the stored size and opacity
 * and decides whether the controls are active.
 */
#include "platform/touchinput/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/touchinput/TouchInput.h"
#include "platform/ui/UiGroup.h"

namespace heist {

namespace {
/// Canvas pixels to screen pixels for an element (the controls' size setting included).
float canvasScale(const UiElement& e) {
    return std::max(e.pixelScale(), 1e-3f);
}
/// The canvas's own scale: a finger's travel on the look area turns the view the same however
/// large the controls are drawn.
float canvasOnlyScale(const UiElement& e) {
    const Canvas* c = e.object().getComponentInParent<Canvas>();
    // The floor keeps the division in TouchLookArea::process finite; an element outside any canvas
    // counts screen pixels one to one.
    return c ? std::max(c->scale(), 1e-3f) : 1.f;
}
Vec2 centreOf(const UiRect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}
}  // namespace

void TouchControl::onEnable() {
    TouchInput::install(engine()).add(*this);
}

void TouchControl::onDisable() {
    if (TouchInput* t = TouchInput::of(engine())) t->remove(*this);
    // Without this, a control hidden under a finger would leave its axes or button set in the
    // overlay.
    if (held_ >= 0) release();
    held_ = -1;
}

bool TouchControl::claim(TouchInput& touch, Vec2& at) {
    const UiRect r = screenRect();
    // Only a touch that began this frame qualifies, so a finger sliding in from outside is
    // ignored; the first match in list order wins.
    for (TouchInput::Touch& t : touch.touches())
        if (t.began && !t.taken && r.contains(t.position)) {
            t.taken = true;
            held_ = t.id;
            at = t.position;
            return true;
        }
    return false;
}

bool TouchControl::follow(TouchInput& touch, Vec2& at, bool& ended) const {
    for (const TouchInput::Touch& t : touch.touches())
        if (t.id == held_) {
            at = t.position;
            ended = t.ended;
            return true;
        }
    // A followed id missing from the list counts as ended, so callers let go instead of waiting
    // for it.
    ended = true;
    return false;
}

// ---- Stick ----

void TouchStick::process(TouchInput& touch) {
    Vec2 at{0, 0};
    bool ended = false;
    if (held_ < 0 && !claim(touch, at)) return;
    if (!follow(touch, at, ended)) {
        release();
        return;
    }
    const float reach = radius * canvasScale(*this);
    // Radius 90 at scale 2 reaches 180 screen pixels, so a finger 90 to the right of the centre
    // gives 0.5. Longer vectors shrink to length 1 and keep their direction.
    Vec2 v = (at - centreOf(screenRect())) / std::max(reach, 1.f);
    if (const float l = glm::length(v); l > 1) v /= l;
    value = v;
    Input& in = engine().input();
    in.setOverlayAxis(xAxis, v.x);
    in.setOverlayAxis(yAxis, v.y);
    if (SceneObject* k = knob.get())
        if (UiElement* e = k->getComponent<UiElement>()) {
            // The size is read back from the offsets so that moving the knob keeps it. The offsets
            // take radius, not reach, because they are unscaled: a knob 40 wide pushed fully right
            // at radius 90 spans 70 to 110.
            const Vec2 size = e->offsetMax - e->offsetMin;
            e->offsetMin = v * radius - size / 2.f;
            e->offsetMax = v * radius + size / 2.f;
        }
    if (ended) release();
}

void TouchStick::release() {
    held_ = -1;
    value = Vec2(0);
    Input& in = engine().input();
    in.setOverlayAxis(xAxis, 0);
    in.setOverlayAxis(yAxis, 0);
    if (SceneObject* k = knob.get())
        if (UiElement* e = k->getComponent<UiElement>()) {
            const Vec2 size = e->offsetMax - e->offsetMin;
            e->offsetMin = -size / 2.f;
            e->offsetMax = size / 2.f;
        }
}

void TouchStick::reflect(TypeBuilder<TouchStick>& t) {
    t.base<UiElement>()
        .field("xAxis", &TouchStick::xAxis)
        .field("yAxis", &TouchStick::yAxis)
        .field("radius", &TouchStick::radius)
        .field("knob", &TouchStick::knob)
        .field("value", &TouchStick::value);
}

// ---- Look area ----

void TouchLookArea::process(TouchInput& touch) {
    Input& in = engine().input();
    Vec2 at{0, 0};
    bool ended = false;
    if (held_ < 0) {
        if (!claim(touch, at)) {
            // A drag that ended last frame left its final movement on the axes; zeroing them here
            // stops the view from turning on.
            delta = Vec2(0);
            in.setOverlayAxis(xAxis, 0);
            in.setOverlayAxis(yAxis, 0);
            return;
        }
        // Starting from the landing point makes the first delta zero instead of a jump from where
        // the previous drag ended.
        last_ = at;
    }
    if (!follow(touch, at, ended)) {
        release();
        return;
    }
    // A 20 pixel drag at canvas scale 2 is 10 canvas pixels, which at sensitivity 0.15 yields 1.5.
    delta = (at - last_) / canvasOnlyScale(*this) * sensitivity;
    last_ = at;
    in.setOverlayAxis(xAxis, delta.x);
    in.setOverlayAxis(yAxis, delta.y);
    if (ended) held_ = -1;  // the last movement still counts this frame
}

void TouchLookArea::release() {
    held_ = -1;
    delta = Vec2(0);
    Input& in = engine().input();
    in.setOverlayAxis(xAxis, 0);
    in.setOverlayAxis(yAxis, 0);
}

void TouchLookArea::reflect(TypeBuilder<TouchLookArea>& t) {
    t.base<UiElement>()
        .field("xAxis", &TouchLookArea::xAxis)
        .field("yAxis", &TouchLookArea::yAxis)
        .field("sensitivity", &TouchLookArea::sensitivity);
}

// ---- Button ----

void TouchButton::process(TouchInput& touch) {
    Vec2 at{0, 0};
    bool ended = false;
    if (held_ < 0) {
        if (!claim(touch, at)) return;
        pressed = true;
        engine().input().setOverlayButton(button, true);
    }
    if (!follow(touch, at, ended) || ended) release();
}

void TouchButton::release() {
    held_ = -1;
    pressed = false;
    engine().input().setOverlayButton(button, false);
}

void TouchButton::reflect(TypeBuilder<TouchButton>& t) {
    t.base<UiElement>()
        .field("button", &TouchButton::button)
        .field("pressed", &TouchButton::pressed);
}

// ---- The set ----

float touchControlsSize(Engine& engine) {
    const float v = engine.settings().getFloat(kTouchSizeKey, 1);
    // Clamping cannot repair a NaN, so a non-finite value falls back to 1; a stored 3 becomes 1.6.
    return std::isfinite(v) ? std::clamp(v, kMinTouchSize, kMaxTouchSize) : 1.f;
}

float touchControlsOpacity(Engine& engine) {
    const float v = engine.settings().getFloat(kTouchOpacityKey, 1);
    return std::isfinite(v) ? std::clamp(v, kMinTouchOpacity, 1.f) : 1.f;
}

void TouchControls::refresh() {
    Engine& e = engine();
    setting_ = e.settings().getInt(kTouchControlsKey, 0) == 1;
    if (SceneObject* c = controls.get()) {
        UiGroup* g = c->getComponent<UiGroup>();
        if (!g) g = c->addComponent<UiGroup>();
        g->scale = touchControlsSize(e);
        g->alpha = touchControlsOpacity(e);
    }
}

void TouchControls::onEnable() {
    // Must come first: setting_ feeds both the shown value below and onUpdate.
    refresh();
    TouchInput::install(engine());
    shown = !alwaysShow && !setting_;  // forces the first update to apply the state
    onUpdate();
}

void TouchControls::onUpdate() {
    const TouchInput* t = TouchInput::of(engine());
    // touchScreenUsed stays true once set, so controls shown by a finger do not hide again when it
    // lifts.
    const bool want = alwaysShow || setting_ || (t && t->touchScreenUsed());
    if (want == shown) return;
    shown = want;
    if (SceneObject* c = controls.get()) c->setActive(want);
}

void TouchControls::reflect(TypeBuilder<TouchControls>& t) {
    t.field("controls", &TouchControls::controls)
        .field("alwaysShow", &TouchControls::alwaysShow)
        .field("shown", &TouchControls::shown)
        .op("refresh", &TouchControls::refresh);
}

}  // namespace heist
