#pragma once
// DirectionalLight: the scene's sun. Light travels along the object's forward (+z); surfaces
// facing against it are lit by colour x intensity, everything gets `ambient` on top (both as
// painted, sRGB). The first running light found is used; scenes without one get a default sun.
// A running Environment (Environment.h) takes the place of every DirectionalLight.
#include "platform/core/Codecs.h"
#include "platform/core/Math.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class DirectionalLight : public ScriptComponent {
public:
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;  ///< at least 0
    Color ambient{0.32f, 0.34f, 0.40f, 1};
    bool castShadows = true;

    /// Unit vector the light travels along (world space).
    Vec3 direction() const;

    static void reflect(TypeBuilder<DirectionalLight>& t);
};

}  // namespace heist
