#pragma once
// ShadowFit: where the shadow maps look.
//
// The sun's (or moon's) map is one orthographic view along the light, fitted round the part of
// the camera's view nearer than the shadow distance: round a sphere that holds that part of
// the view - the smaller of a sphere round the camera itself and one round the slice of the
// view, which wins for narrow views such as a scope's - so its size never changes as the
// camera turns. Its position moves in whole texels, so a standing caster's shadow edge does
// not crawl as the camera walks; with `snap` the camera's sphere moves in steps of about that
// many world units (grown to cover the step), so that the map of still things can be kept for
// many frames. Its depth reaches `casterReach` towards the light beyond the sphere, so tall
// things standing outside the view still throw their shadows into it.
//
// A spot light's map is a perspective view from the lamp along its axis, as wide as its cone.
#include "platform/core/Math.h"

namespace heist {

/// The part of a camera's view a sun shadow map covers.
struct ShadowCamera {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};  ///< looks along +z of this rotation, up +y
    float fieldOfView = 60;     ///< vertical, degrees
    float aspect = 16.f / 9.f;  ///< width / height
    float nearClip = 0.3f;
};

struct SunShadow {
    Mat4 viewProj{1.f};    ///< world to the map's clip space (-1..1 on every axis)
    Vec3 center{0, 0, 0};  ///< middle of the covered sphere, world
    float radius = 0;      ///< of the covered sphere, world units
    float texel = 0;       ///< world units per texel across the map
};

/// Fits a map of `resolution` texels a side along `lightDirection` (the way light travels)
/// round the camera's view up to `distance` world units away.
SunShadow fitSunShadow(const ShadowCamera& cam, float distance, const Vec3& lightDirection,
                       int resolution, float casterReach, float snap = 0);

/// World to clip space of a spot light's map: from `position` along `direction`, a cone of
/// full angle `coneDegrees`, out to `range`.
Mat4 spotShadowMatrix(const Vec3& position, const Vec3& direction, float coneDegrees, float range);

}  // namespace heist
