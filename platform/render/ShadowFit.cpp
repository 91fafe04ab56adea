#include "platform/render/ShadowFit.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace heist {

namespace {

/// A stable "up" for a view along `dir`: world up, unless the view is nearly vertical.
Vec3 upFor(const Vec3& dir) {
    return std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
}

}  // namespace

SunShadow fitSunShadow(const ShadowCamera& cam, float distance, const Vec3& lightDirection,
                       int resolution, float casterReach, float snap) {
    SunShadow s;
    Vec3 dir =
        glm::length(lightDirection) > 1e-6f ? glm::normalize(lightDirection) : Vec3(0, -1, 0);
    float n = std::max(cam.nearClip, 1e-3f);
    float f = std::max(distance, n * 1.01f);
    float tanY = std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.f, 179.f)) * 0.5f);
    float tanX = tanY * std::max(cam.aspect, 1e-3f);
    // k: how far a corner of the view lies off its axis per unit of depth.
    float k2 = tanX * tanX + tanY * tanY;
    // The smallest sphere round the view between n and f has its centre on the axis where the
    // near and the far corners are equally far from it (or at the far end's middle when the
    // view is so wide that the far corners alone decide).
    float c = std::min((f + n) * (1 + k2) * 0.5f, f);
    float radius = std::sqrt((f - c) * (f - c) + f * f * k2);
    Vec3 forward = glm::normalize(cam.rotation * Vec3(0, 0, 1));
    Vec3 center = cam.position + forward * c;
    // Every point of the view nearer than f also lies within f of the camera.
    bool aroundCamera = f < radius;
    if (aroundCamera) {
        radius = f;
        center = cam.position;
    }
    snap = aroundCamera && snap > 0 ? snap : 0;
    radius += snap;

    // Light space: a fixed orientation per light direction, so the texel grid stays put.
    Mat4 lightView = glm::lookAt(Vec3(0), dir, upFor(dir));
    int res = std::max(resolution, 16);
    float texel = 2 * radius / static_cast<float>(res);
    float step = snap > 0 ? std::max(std::round(snap / texel), 1.f) * texel : texel;
    Vec3 lc = Vec3(lightView * Vec4(center, 1));
    // Rounded to the nearest step, the camera stays within step * 0.87 of the centre: inside
    // the grown sphere.
    lc.x = std::round(lc.x / step) * step;
    lc.y = std::round(lc.y / step) * step;
    if (snap > 0) lc.z = std::round(lc.z / step) * step;
    // In view space the light looks along -z: the near side (towards the light) is at larger z.
    float reach = std::max(casterReach, 0.f);
    Mat4 proj = glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                           -(lc.z + radius + reach), -(lc.z - radius));
    s.viewProj = proj * lightView;
    s.center = Vec3(glm::inverse(lightView) * Vec4(lc, 1));
    s.radius = radius;
    s.texel = texel;
    return s;
}

Mat4 spotShadowMatrix(const Vec3& position, const Vec3& direction, float coneDegrees, float range) {
    Vec3 dir = glm::length(direction) > 1e-6f ? glm::normalize(direction) : Vec3(0, -1, 0);
    float fov = std::clamp(coneDegrees, 1.f, 170.f);
    float nearClip = std::clamp(range * 0.01f, 0.05f, 0.5f);
    // A little wider than the cone, so that its soft edge still has a shadow to read.
    Mat4 proj = glm::perspective(glm::radians(std::min(fov + 4.f, 175.f)), 1.f, nearClip,
                                 std::max(range, nearClip * 2));
    return proj * glm::lookAt(position, position + dir, upFor(dir));
}

}  // namespace heist
