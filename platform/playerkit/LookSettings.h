#pragma once
// LookSettings: the look controls of a settings dialog (the main menu's and the gameplay
// pause screen's). Each button stores the player's choice at once and applies it to the
// running look and camera:
//   "LookSensitivity"  float, 0.1 .. 5, default 1
//   "InvertY"          int 0/1, default 0
//   "FieldOfView"      float, degrees, 50 .. 100, default 65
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
inline constexpr float kDefaultSensitivity = 1;
inline constexpr float kMinSensitivity = 0.1f, kMaxSensitivity = 5;
inline constexpr float kDefaultFieldOfView = 65;
inline constexpr float kMinFieldOfView = 50, kMaxFieldOfView = 100;
/// The stored values, clamped to their ranges (a damaged store reads as the defaults).
float sensitivity(Engine& engine);
bool invertY(Engine& engine);
float fieldOfView(Engine& engine);
}  // namespace lookkeys

class LookSettings : public ScriptComponent {
public:
    /// Read-outs ("1.0", "On", "65°"); optional.
    Ref<TextLabel> sensitivityLabel;
    Ref<TextLabel> invertLabel;
    Ref<TextLabel> fovLabel;
    float sensitivityStep = 0.1f;
    float fovStep = 5;

    void raiseSensitivity();
    void lowerSensitivity();
    void toggleInvertY();
    void raiseFieldOfView();
    void lowerFieldOfView();
    void setSensitivity(float v);
    void setInvertY(bool on);
    void setFieldOfView(float degrees);

    void onEnable() override;
    static void reflect(TypeBuilder<LookSettings>& t);

private:
    void apply();
    void refreshLabels();
};

}  // namespace heist
