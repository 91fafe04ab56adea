#pragma once
// SpotLight: a cone of light along the object's forward (+z) from its position, fading to
// nothing at `range` and softly towards the cone's edge (a street lamp, a guard's torch, a
// shop window's light on the pavement). With `castShadows` it may get a shadow map: each frame
// the few shadow-casting spots nearest the camera do (how many depends on the quality level).
#include <vector>

#include "platform/core/Codecs.h"
#include "platform/core/Math.h"
#include "platform/core/ScriptComponent.h"
#include "platform/render/RunningList.h"

namespace heist {

class SpotLight : public ScriptComponent {
public:
    Color color{1, 0.85f, 0.6f, 1};  ///< as painted (sRGB)
    float intensity = 6;             ///< at least 0; brightness at 1 m before the fall-off
    float range = 15;                ///< world units, above 0
    float spotAngle = 70;            ///< full angle of the cone, degrees (1..179)
    /// Full angle of the fully lit core, degrees (0..spotAngle); light fades from it to the edge.
    float innerSpotAngle = 45;
    bool castShadows = false;
    /// The light is on only while the sky is dark (it fades in through dusk).
    bool nightOnly = false;

    /// Unit vector the light travels along at the cone's axis (world space).
    Vec3 direction() const;
    /// Cosines of the half-angles of the cone and of its core (outer <= inner).
    float cosOuter() const;
    float cosInner() const;

    ~SpotLight() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<SpotLight>& t);

    /// Running spot lights of every engine (the renderer filters by engine).
    static const std::vector<SpotLight*>& allRunning();

private:
    int slot_ = -1;
};

}  // namespace heist
