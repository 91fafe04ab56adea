/*
 * Derives the light's direction from its object's forward axis, normalised on each call, and
 * registers the light's fields by name for reflection.
 */
#include "platform/render/DirectionalLight.h"

#include "platform/core/SceneObject.h"

namespace heist {

Vec3 DirectionalLight::direction() const {
    return glm::normalize(object().forward());
}

void DirectionalLight::reflect(TypeBuilder<DirectionalLight>& t) {
    t.field("color", &DirectionalLight::color)
        .field("intensity", &DirectionalLight::intensity)
        .field("ambient", &DirectionalLight::ambient)
        .field("castShadows", &DirectionalLight::castShadows);
}

}  // namespace heist
