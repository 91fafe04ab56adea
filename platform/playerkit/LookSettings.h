#pragma once
// LookSettings: the look controls of a settings dialog (the main menu's and the gameplay
// pause screen's). Each button stores the player's choice at once and applies it to the
// running look and camera:
//   "LookSensitivity"       float, 0.1 .. 5, default 1: the mouse and the touch look area
//   "InvertY"               int 0/1, default 0: the same
//   "StickLookSensitivity"  float, 0.1 .. 5, default 1: the gamepad's look stick
//   "StickInvertY"          int 0/1, default 0: the same
//   "FieldOfView"           float, degrees, 50 .. 100, default 65
//   "TouchControls"         int 0/1, default 0: the on-screen controls without a touch screen
//   "TouchControlsSize"     float, 0.6 .. 1.6, default 1 (TouchControls.h)
//   "TouchControlsOpacity"  float, 0.2 .. 1, default 1 (TouchControls.h)
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class Engine;

namespace lookkeys {
inline constexpr const char* Sensitivity = "LookSensitivity";
inline constexpr const char* InvertY = "InvertY";
inline constexpr const char* FieldOfView = "FieldOfView";
inline constexpr const char* StickSensitivity = "StickLookSensitivity";
inline constexpr const char* StickInvertY = "StickInvertY";
inline constexpr float kDefaultSensitivity = 1;
inline constexpr float kMinSensitivity = 0.1f, kMaxSensitivity = 5;
inline constexpr float kDefaultFieldOfView = 65;
inline constexpr float kMinFieldOfView = 50, kMaxFieldOfView = 100;
/// The stored values, clamped to their ranges (a damaged store reads as the defaults).
float sensitivity(Engine& engine);
bool invertY(Engine& engine);
float stickSensitivity(Engine& engine);
bool stickInvertY(Engine& engine);
float fieldOfView(Engine& engine);
}  // namespace lookkeys

class LookSettings : public ScriptComponent {
public:
    /// Read-outs ("1.0", "On", "65°"); optional.
    Ref<TextLabel> sensitivityLabel;
    Ref<TextLabel> invertLabel;
    Ref<TextLabel> fovLabel;
    Ref<TextLabel> touchLabel;
    Ref<TextLabel> stickSensitivityLabel;
    Ref<TextLabel> stickInvertLabel;
    Ref<TextLabel> touchSizeLabel;     ///< "100%"
    Ref<TextLabel> touchOpacityLabel;  ///< "100%"
    float sensitivityStep = 0.1f;
    float fovStep = 5;
    float touchStep = 0.1f;

    void raiseSensitivity();
    void lowerSensitivity();
    void toggleInvertY();
    void toggleTouchControls();
    void raiseFieldOfView();
    void lowerFieldOfView();
    void setSensitivity(float v);
    void setInvertY(bool on);
    void setFieldOfView(float degrees);
    void raiseStickSensitivity();
    void lowerStickSensitivity();
    void toggleStickInvertY();
    void setStickSensitivity(float v);
    void setStickInvertY(bool on);
    void raiseTouchSize();
    void lowerTouchSize();
    void raiseTouchOpacity();
    void lowerTouchOpacity();
    /// Stores the on-screen controls' size (x their scene size) and opacity and shows them.
    void setTouchSize(float factor);
    void setTouchOpacity(float alpha);

    void onEnable() override;
    static void reflect(TypeBuilder<LookSettings>& t);

private:
    void apply();
    void applyTouch();
    void refreshLabels();
};

}  // namespace heist
