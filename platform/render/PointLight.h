#pragma once
// PointLight: light from a point in every direction, fading to nothing at `range` (a lamp's
// bulb, a shop's ceiling light, the red lamp of a security camera). Drawn per pixel; each
// surface takes the nearest few lights that reach it (see LightList.h). Point lights cast no
// shadows.
#include <vector>

#include "platform/core/Codecs.h"
#include "platform/core/Math.h"
#include "platform/core/ScriptComponent.h"
#include "platform/render/RunningList.h"

namespace heist {

class PointLight : public ScriptComponent {
public:
    Color color{1, 0.85f, 0.6f, 1};  ///< as painted (sRGB)
    float intensity = 3;             ///< at least 0; brightness at 1 m before the fall-off
    float range = 10;                ///< world units, above 0: no light beyond it
    /// The light is on only while the sky is dark (it fades in through dusk).
    bool nightOnly = false;

    ~PointLight() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<PointLight>& t);

    /// Running point lights of every engine (the renderer filters by engine).
    static const std::vector<PointLight*>& allRunning();

private:
    int slot_ = -1;
};

}  // namespace heist
