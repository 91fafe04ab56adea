#pragma once
// FogSettings: distance fog of the scene, put on any object (the first running one counts).
// Linear fog blends from `start` to `end` world units from the camera; the exponential modes
// use `density` per world unit. While an Environment runs, the fog takes the sky's colour
// behind each surface instead of `color`.
#include "platform/core/Codecs.h"
#include "platform/core/Math.h"
#include "platform/core/ScriptComponent.h"
#include "platform/render/RunningList.h"

namespace heist {

enum class FogMode { Linear, Exponential, ExponentialSquared };
template <>
struct EnumNames<FogMode> {
    static const std::vector<std::pair<std::string_view, FogMode>>& names();
};

class FogSettings : public ScriptComponent {
public:
    Color color{0.5f, 0.55f, 0.6f, 1};
    FogMode mode = FogMode::Linear;
    float start = 20;       ///< world units
    float end = 150;        ///< world units, above start
    float density = 0.01f;  ///< per world unit, exponential modes

    /// Fraction of the surface colour kept at `distance` world units (1 = no fog).
    float visibility(float distance) const;

    ~FogSettings() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<FogSettings>& t);

    /// Running fog settings of every engine, so that a renderer finds its scene's without
    /// walking the whole scene each frame.
    static const std::vector<FogSettings*>& allRunning();

private:
    int slot_ = -1;
};

}  // namespace heist
