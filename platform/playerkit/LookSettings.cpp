/*
 * Reads, limits, stores and applies the player's look and touch choices, and shows them on labels.
 * The settings store is the one source of truth: the raise, lower and toggle steps read the
 * present value from it, and the new value is written back before apply or applyTouch runs. Those
 * two carry the change to the running look, aim and touch components and end in refreshLabels,
 * which reads the store again. A label therefore shows the limited, rounded value and not the one
 * asked for.
 */
#include "platform/playerkit/LookSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/LookControl.h"
#include "platform/playerkit/PlayerAim.h"
#include "platform/touchinput/TouchControls.h"

namespace heist {

namespace lookkeys {

namespace {
// Limits on reading as well as on writing, because the store may hold a value that no setter here
// has passed. NaN would go through clamp unchanged, so a non-finite value gives the default
// instead.
float clampedFloat(Engine& e, const char* key, float def, float lo, float hi) {
    const float v = e.settings().getFloat(key, def);
    return std::isfinite(v) ? std::clamp(v, lo, hi) : def;
}
}  // namespace

float sensitivity(Engine& e) {
    return clampedFloat(e, Sensitivity, kDefaultSensitivity, kMinSensitivity, kMaxSensitivity);
}

bool invertY(Engine& e) {
    // Any nonzero number counts as on; without a stored value the result is off.
    return e.settings().getInt(InvertY, 0) != 0;
}

float stickSensitivity(Engine& e) {
    return clampedFloat(e, StickSensitivity, kDefaultSensitivity, kMinSensitivity, kMaxSensitivity);
}

bool stickInvertY(Engine& e) {
    return e.settings().getInt(StickInvertY, 0) != 0;
}

float fieldOfView(Engine& e) {
    return clampedFloat(e, FieldOfView, kDefaultFieldOfView, kMinFieldOfView, kMaxFieldOfView);
}

}  // namespace lookkeys

void LookSettings::setSensitivity(float v) {
    // NaN would survive both clamp and round and end up in the store. Infinities are dropped as
    // well, not turned into a limit.
    if (!std::isfinite(v)) return;
    // Steps of a tenth, so repeated presses land on round values.
    v = std::round(std::clamp(v, lookkeys::kMinSensitivity, lookkeys::kMaxSensitivity) * 10) / 10;
    // Stored before apply, which takes no argument and has the look component reload from the
    // store.
    engine().settings().setFloat(lookkeys::Sensitivity, v);
    apply();
}

void LookSettings::setInvertY(bool on) {
    engine().settings().setInt(lookkeys::InvertY, on ? 1 : 0);
    apply();
}

void LookSettings::setFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) return;
    // Whole degrees, in line with the label, which prints no decimals.
    degrees = std::round(std::clamp(degrees, lookkeys::kMinFieldOfView, lookkeys::kMaxFieldOfView));
    engine().settings().setFloat(lookkeys::FieldOfView, degrees);
    apply();
}

void LookSettings::setStickSensitivity(float v) {
    if (!std::isfinite(v)) return;
    // The stick shares the mouse's limits and its steps of a tenth: within the limits, 1.26 is
    // stored as 1.3.
    v = std::round(std::clamp(v, lookkeys::kMinSensitivity, lookkeys::kMaxSensitivity) * 10) / 10;
    engine().settings().setFloat(lookkeys::StickSensitivity, v);
    apply();
}

void LookSettings::setStickInvertY(bool on) {
    engine().settings().setInt(lookkeys::StickInvertY, on ? 1 : 0);
    apply();
}

void LookSettings::raiseStickSensitivity() {
    // A step past the end is clamped by the setter, so further presses at the limit leave the
    // value there.
    setStickSensitivity(lookkeys::stickSensitivity(engine()) + sensitivityStep);
}
void LookSettings::lowerStickSensitivity() {
    setStickSensitivity(lookkeys::stickSensitivity(engine()) - sensitivityStep);
}
void LookSettings::toggleStickInvertY() {
    setStickInvertY(!lookkeys::stickInvertY(engine()));
}

void LookSettings::setTouchSize(float factor) {
    if (!std::isfinite(factor)) return;
    factor = std::round(std::clamp(factor, kMinTouchSize, kMaxTouchSize) * 10) / 10;
    engine().settings().setFloat(kTouchSizeKey, factor);
    // Touch settings go through applyTouch, since the camera rig and the aim component have no
    // part in them.
    applyTouch();
}

void LookSettings::setTouchOpacity(float alpha) {
    if (!std::isfinite(alpha)) return;
    alpha = std::round(std::clamp(alpha, kMinTouchOpacity, 1.f) * 10) / 10;
    engine().settings().setFloat(kTouchOpacityKey, alpha);
    applyTouch();
}

void LookSettings::raiseTouchSize() {
    // The setter rounds to tenths, so a `touchStep` much under 0.05 would never move the value:
    // 1.0 plus 0.04 rounds back to 1.0. The same holds for `sensitivityStep`.
    setTouchSize(touchControlsSize(engine()) + touchStep);
}
void LookSettings::lowerTouchSize() {
    setTouchSize(touchControlsSize(engine()) - touchStep);
}
void LookSettings::raiseTouchOpacity() {
    setTouchOpacity(touchControlsOpacity(engine()) + touchStep);
}
void LookSettings::lowerTouchOpacity() {
    setTouchOpacity(touchControlsOpacity(engine()) - touchStep);
}

void LookSettings::applyTouch() {
    Engine& e = engine();
    // Both root lists are searched, so controls under persistent objects are refreshed along with
    // those of the scene.
    for (const auto& roots : {e.sceneRoots(), e.persistentRoots()})
        for (SceneObject* root : roots)
            for (TouchControls* t : root->getComponentsInChildren<TouchControls>(false))
                if (t->running()) t->refresh();
    refreshLabels();
}

void LookSettings::raiseSensitivity() {
    setSensitivity(lookkeys::sensitivity(engine()) + sensitivityStep);
}
void LookSettings::lowerSensitivity() {
    setSensitivity(lookkeys::sensitivity(engine()) - sensitivityStep);
}
void LookSettings::toggleInvertY() {
    setInvertY(!lookkeys::invertY(engine()));
}
void LookSettings::toggleTouchControls() {
    Engine& e = engine();
    // Only a stored 1 counts as on. Any other number, or no stored value, becomes 1 on the next
    // press, unlike the inverts, where every nonzero number is on.
    e.settings().setInt(kTouchControlsKey, e.settings().getInt(kTouchControlsKey, 0) == 1 ? 0 : 1);
    applyTouch();
}
void LookSettings::raiseFieldOfView() {
    // The setter rounds to whole degrees, so a `fovStep` under 0.5 would have no effect.
    setFieldOfView(lookkeys::fieldOfView(engine()) + fovStep);
}
void LookSettings::lowerFieldOfView() {
    setFieldOfView(lookkeys::fieldOfView(engine()) - fovStep);
}

void LookSettings::apply() {
    Engine& e = engine();
    // Without a running rig only the labels change here; a look component enabled later loads the
    // stored values itself in onEnable.
    if (CameraRig* rig = CameraRig::main(e)) {
        if (LookControl* look = rig->lookControl.get()) look->loadSettings();
        if (SceneObject* p = rig->playerObj.get())
            if (PlayerAim* aim = p->getComponent<PlayerAim>())
                aim->baseFieldOfView = lookkeys::fieldOfView(e);
    }
    refreshLabels();
}

void LookSettings::refreshLabels() {
    Engine& e = engine();
    char buf[32];
    if (TextLabel* l = sensitivityLabel.get()) {
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(lookkeys::sensitivity(e)));
        l->setText(buf);
    }
    if (TextLabel* l = invertLabel.get()) l->setText(lookkeys::invertY(e) ? "On" : "Off");
    if (TextLabel* l = stickSensitivityLabel.get()) {
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(lookkeys::stickSensitivity(e)));
        l->setText(buf);
    }
    if (TextLabel* l = stickInvertLabel.get()) l->setText(lookkeys::stickInvertY(e) ? "On" : "Off");
    auto percent = [](float v) {
        // Rounds to the nearest whole number, since tenths have no exact float and a bare cast
        // would cut 69.99 to 69. A factor of 1.2 shows as 120%.
        return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
    };
    if (TextLabel* l = touchSizeLabel.get()) l->setText(percent(touchControlsSize(e)));
    if (TextLabel* l = touchOpacityLabel.get()) l->setText(percent(touchControlsOpacity(e)));
    // Uses the same test against 1 as toggleTouchControls, so the label and the next press agree
    // on the present state.
    if (TextLabel* l = touchLabel.get())
        l->setText(e.settings().getInt(kTouchControlsKey, 0) == 1 ? "On" : "Off");
    if (TextLabel* l = fovLabel.get()) {
        std::snprintf(buf, sizeof buf, "%.0f\u00b0", static_cast<double>(lookkeys::fieldOfView(e)));
        l->setText(buf);
    }
}

void LookSettings::onEnable() {
    // Catches up with changes made to the store while this component was disabled.
    refreshLabels();
}

void LookSettings::reflect(TypeBuilder<LookSettings>& t) {
    using L = LookSettings;
    // The registered names are strings of their own: renaming a member in C++ leaves its
    // registered name as it was. The setters are registered beside the steps, so a value set
    // through an op gets the same limits and rounding.
    t.field("sensitivityLabel", &L::sensitivityLabel)
        .field("invertLabel", &L::invertLabel)
        .field("fovLabel", &L::fovLabel)
        .field("touchLabel", &L::touchLabel)
        .field("stickSensitivityLabel", &L::stickSensitivityLabel)
        .field("stickInvertLabel", &L::stickInvertLabel)
        .field("touchSizeLabel", &L::touchSizeLabel)
        .field("touchOpacityLabel", &L::touchOpacityLabel)
        .field("touchStep", &L::touchStep)
        .field("sensitivityStep", &L::sensitivityStep)
        .field("fovStep", &L::fovStep)
        .op("raiseSensitivity", &L::raiseSensitivity)
        .op("lowerSensitivity", &L::lowerSensitivity)
        .op("toggleInvertY", &L::toggleInvertY)
        .op("toggleTouchControls", &L::toggleTouchControls)
        .op("raiseFieldOfView", &L::raiseFieldOfView)
        .op("lowerFieldOfView", &L::lowerFieldOfView)
        .op("setSensitivity", &L::setSensitivity)
        .op("setInvertY", &L::setInvertY)
        .op("setFieldOfView", &L::setFieldOfView)
        .op("raiseStickSensitivity", &L::raiseStickSensitivity)
        .op("lowerStickSensitivity", &L::lowerStickSensitivity)
        .op("toggleStickInvertY", &L::toggleStickInvertY)
        .op("setStickSensitivity", &L::setStickSensitivity)
        .op("setStickInvertY", &L::setStickInvertY)
        .op("raiseTouchSize", &L::raiseTouchSize)
        .op("lowerTouchSize", &L::lowerTouchSize)
        .op("raiseTouchOpacity", &L::raiseTouchOpacity)
        .op("lowerTouchOpacity", &L::lowerTouchOpacity)
        .op("setTouchSize", &L::setTouchSize)
        .op("setTouchOpacity", &L::setTouchOpacity);
}

}  // namespace heist
