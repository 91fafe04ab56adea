/*
 * Keeps one smoothed heading between frames and derives the whole camera pose from it. Snap sets
 * that heading straight to the car's, while the late update eases it by the frame's delta. Both
 * end in place, which sets the eye behind the look point, shortens the distance by a ray cast and
 * writes the pose. Without a target the object stays where it is.
 */
#include "platform/carkit/CarCamera.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace heist {

namespace {

constexpr float kPi = 3.14159265358979f;

/// Heading of an object's forward axis about +y, radians; `fallback` when it points up or down.
float headingOf(const SceneObject& o, float fallback) {
    Vec3 f = o.forward();
    // A nearly vertical forward axis has a flat part too short to give a steady direction, so the
    // caller's last heading is kept.
    if (f.x * f.x + f.z * f.z < 1e-6f) return fallback;
    return std::atan2(f.x, f.z);
}

float wrapAngle(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

}  // namespace

void CarCamera::onEnable() {
    Snap();
}

void CarCamera::Snap() {
    if (SceneObject* car = target.get()) heading_ = headingOf(*car, heading_);
    // A zero delta gives a blend share of 0, so the heading just set stays exact.
    place(0);
}

void CarCamera::onLateUpdate() {
    place(engine().time().delta);
}

void CarCamera::place(float dt) {
    SceneObject* car = target.get();
    if (!car) return;
    float want = headingOf(*car, heading_);
    float k = 1 - std::exp(-std::max(followRate, 0.f) * std::max(dt, 0.f));
    // The gap is wrapped too, so the view turns the short way: from 3.0 to -3.0 it moves by about
    // 0.28, not by -6.0.
    heading_ = wrapAngle(heading_ + wrapAngle(want - heading_) * k);

    Vec3 look = car->position() + Vec3(0, lookHeight, 0);
    Vec3 back(-std::sin(heading_) * distance, height - lookHeight, -std::cos(heading_) * distance);
    Vec3 eye = look + back;

    if (auto* physics = engine().service<PhysicsWorld>()) {
        float len = glm::length(back);
        if (len > 1e-4f) {
            Vec3 dir = back / len;
            std::vector<RaycastHit> hits;
            // The ray starts at the look point and runs wallMargin past the eye. All hits are
            // gathered because the car and its children must be skipped.
            physics->raycastAll(look, dir, len + wallMargin, hits, kDefaultQueryLayers,
                                QueryTriggers::Ignore);
            float nearest = len + wallMargin;
            for (const RaycastHit& h : hits)
                if (h.object && !h.object->isDescendantOf(*car) && h.distance < nearest)
                    nearest = h.distance;
            // A wall at 4 with a margin of 0.3 puts the eye at 3.7; the floor of 0 keeps it from
            // crossing the look point.
            if (nearest < len + wallMargin) eye = look + dir * std::max(nearest - wallMargin, 0.f);
        }
    }
    object().setPosition(eye);
    Vec3 view = look - eye;
    if (glm::length(view) > 1e-4f)
        object().setRotation(glm::quatLookAtLH(glm::normalize(view), Vec3(0, 1, 0)));
}

void CarCamera::reflect(TypeBuilder<CarCamera>& t) {
    t.field("target", &CarCamera::target)
        .field("distance", &CarCamera::distance)
        .field("height", &CarCamera::height)
        .field("lookHeight", &CarCamera::lookHeight)
        .field("followRate", &CarCamera::followRate)
        .field("wallMargin", &CarCamera::wallMargin)
        .op("Snap", &CarCamera::Snap);
}

}  // namespace heist
