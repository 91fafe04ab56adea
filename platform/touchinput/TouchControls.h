#pragma once
// The on-screen touch controls. Each is a UI element (its rectangle anchored like any other);
// its look comes from the scene (panels, pictures and labels on it and below it). They write
// the engine's input overlay, under the same names as the control map:
//   TouchStick      a move stick: a touch that begins on it drives `xAxis` and `yAxis` (-1..1)
//                   by its offset from the stick's centre, `radius` canvas pixels for full
//                   travel; `knob` (optional) follows the finger.
//   TouchLookArea   a look area: a drag that begins on it drives `xAxis` and `yAxis` by its
//                   movement, `sensitivity` units per canvas pixel and frame.
//   TouchButton     a button held while a touch that began on it stays down (`button`).
// TouchControls, on the object above them, shows them (its `controls` object) when the
// screen has been touched, when the "TouchControls" setting is 1, or with `alwaysShow`, and
// draws them at the player's size and opacity ("TouchControlsSize", "TouchControlsOpacity";
// a UiGroup on `controls`): each control grows or shrinks around its anchor, the look area
// keeps its place.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiElement.h"

namespace heist {

class Engine;
class TouchInput;

/// Settings key: 1 shows the on-screen controls even without a touch screen.
inline constexpr const char* kTouchControlsKey = "TouchControls";
/// Settings keys: the controls' size (a factor on their scene size, 0.6 .. 1.6, default 1) and
/// opacity (0.2 .. 1, default 1).
inline constexpr const char* kTouchSizeKey = "TouchControlsSize";
inline constexpr const char* kTouchOpacityKey = "TouchControlsOpacity";
inline constexpr float kMinTouchSize = 0.6f, kMaxTouchSize = 1.6f;
inline constexpr float kMinTouchOpacity = 0.2f;
/// The stored size and opacity, clamped to their ranges.
float touchControlsSize(Engine& engine);
float touchControlsOpacity(Engine& engine);

class TouchControl : public UiElement {
public:
    /// Takes this frame's touches (the TouchInput service calls it).
    virtual void process(TouchInput& touch) = 0;
    /// Controls that lie under others (the look area under the buttons) take touches last.
    virtual bool underOthers() const { return false; }
    void onEnable() override;
    void onDisable() override;

protected:
    /// The touch this control follows, -1 for none.
    long long held_ = -1;
    /// Releases what the control holds (it stopped running, or its touch ended).
    virtual void release() = 0;
    /// A touch that began this frame inside the rectangle and is taken by no one else.
    bool claim(TouchInput& touch, Vec2& at);
    /// The followed touch this frame; false when it ended (or vanished).
    bool follow(TouchInput& touch, Vec2& at, bool& ended) const;
};

class TouchStick : public TouchControl {
public:
    std::string xAxis = "Horizontal";
    std::string yAxis = "Vertical";
    float radius = 90;  ///< canvas pixels for full travel
    Ref<SceneObject> knob;
    Vec2 value{0, 0};

    void process(TouchInput& touch) override;
    static void reflect(TypeBuilder<TouchStick>& t);

protected:
    void release() override;
};

class TouchLookArea : public TouchControl {
public:
    std::string xAxis = "Mouse X";
    std::string yAxis = "Mouse Y";
    float sensitivity = 0.15f;
    Vec2 delta{0, 0};

    void process(TouchInput& touch) override;
    bool underOthers() const override { return true; }
    static void reflect(TypeBuilder<TouchLookArea>& t);

protected:
    void release() override;

private:
    Vec2 last_{0, 0};
};

class TouchButton : public TouchControl {
public:
    std::string button;
    bool pressed = false;

    void process(TouchInput& touch) override;
    static void reflect(TypeBuilder<TouchButton>& t);

protected:
    void release() override;
};

class TouchControls : public ScriptComponent {
public:
    /// The object holding the controls, shown or hidden.
    Ref<SceneObject> controls;
    bool alwaysShow = false;
    bool shown = false;

    /// Re-reads the settings and applies them (the settings dialog calls it after a change).
    void refresh();
    void onEnable() override;
    void onUpdate() override;
    static void reflect(TypeBuilder<TouchControls>& t);

private:
    bool setting_ = false;
};

}  // namespace heist
