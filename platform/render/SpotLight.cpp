/*
 * Keeps the shared list of running spot lights and turns their cone angles into cosines. onEnable
 * and onDisable enter and leave the list through slot_. The cosines are worked out from the public
 * fields at each call, so a changed angle counts at once.
 */
#include "platform/render/SpotLight.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace heist {

namespace {
RunningList<SpotLight>& spotLightList() {
    static RunningList<SpotLight> list;
    return list;
}
constexpr float kSpotDegToRad = 3.14159265358979f / 180.f;
}  // namespace

Vec3 SpotLight::direction() const {
    return glm::normalize(object().forward());
}

float SpotLight::cosOuter() const {
    return std::cos(std::clamp(spotAngle, 1.f, 179.f) * 0.5f * kSpotDegToRad);
}

float SpotLight::cosInner() const {
    float outer = std::clamp(spotAngle, 1.f, 179.f);
    // The core can't be wider than the cone: 45 in a cone of 30 becomes 30.
    float inner = std::clamp(innerSpotAngle, 0.f, outer);
    // A core as wide as the cone would give a hard edge with a division by zero in the fade.
    return std::max(std::cos(inner * 0.5f * kSpotDegToRad), cosOuter() + 1e-3f);
}

void SpotLight::onEnable() {
    spotLightList().add(this, slot_);
}

void SpotLight::onDisable() {
    spotLightList().remove(slot_, [](SpotLight& l) -> int& { return l.slot_; });
}

SpotLight::~SpotLight() {
    // Takes the light off the list even if it was not disabled before, so no pointer to a dead
    // light stays; remove therefore has to accept a light already taken off.
    onDisable();
}

const std::vector<SpotLight*>& SpotLight::allRunning() {
    return spotLightList().items();
}

void SpotLight::reflect(TypeBuilder<SpotLight>& t) {
    t.field("color", &SpotLight::color)
        .field("intensity", &SpotLight::intensity)
        .range(0, 10000)
        .field("range", &SpotLight::range)
        .range(0.01, 10000)
        .field("spotAngle", &SpotLight::spotAngle)
        .range(1, 179)
        .field("innerSpotAngle", &SpotLight::innerSpotAngle)
        .range(0, 179)
        .field("castShadows", &SpotLight::castShadows)
        .field("nightOnly", &SpotLight::nightOnly);
}

}  // namespace heist
