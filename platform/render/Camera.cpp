/*
 * Builds view and projection matrices from the pose of the camera's object and the lens fields,
 * and uses them to map between screen pixels and world space. screenPointToRay inverts the same
 * projection-times-view product that worldToScreenPoint applies, so the two agree on pixel
 * coordinates. Lens values are clamped where they are used and the fields themselves stay as set.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace heist {

Mat4 Camera::viewMatrix() const {
    const SceneObject& o = object();
    Vec3 eye = o.position();
    return glm::lookAt(eye, eye + o.forward(), o.up());
}

Mat4 Camera::projectionMatrix(float aspect) const {
    float fov = std::clamp(fieldOfView, 1.f, 179.f);
    float n = std::max(nearClip, 1e-4f);
    // Equal planes would divide by zero in the projection, so far stays just beyond near: near 0.3
    // with far 0.1 gives far 0.3003.
    float f = std::max(farClip, n * 1.001f);
    return glm::perspective(glm::radians(fov), aspect > 0 ? aspect : 1.f, n, f);
}

Mat4 Camera::viewModelProjection(float aspect) const {
    float fov =
        std::clamp(viewModelFieldOfView > 0 ? viewModelFieldOfView : fieldOfView, 1.f, 179.f);
    return glm::perspective(glm::radians(fov), aspect > 0 ? aspect : 1.f, 0.01f, 20.f);
}

CameraRay Camera::screenPointToRay(Vec2 pixel, const Screen& screen) const {
    float w = static_cast<float>(std::max(screen.width, 1));
    float h = static_cast<float>(std::max(screen.height, 1));
    Mat4 inv = glm::inverse(projectionMatrix(w / h) * viewMatrix());
    // Pixel 600 on a screen 800 wide gives 600 / 800 * 2 - 1 = 0.5.
    Vec2 ndc{pixel.x / w * 2 - 1, pixel.y / h * 2 - 1};
    Vec4 a = inv * Vec4(ndc, -1, 1);
    Vec4 b = inv * Vec4(ndc, 1, 1);
    Vec3 p0 = Vec3(a) / a.w;
    Vec3 p1 = Vec3(b) / b.w;
    return {p0, glm::normalize(p1 - p0)};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, const Screen& screen) const {
    float w = static_cast<float>(std::max(screen.width, 1));
    float h = static_cast<float>(std::max(screen.height, 1));
    Vec4 view = viewMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix(w / h) * view;
    // Behind the camera w is negative; divide by |w| so the point still lands on the side it lies.
    float cw = std::abs(clip.w) > 1e-6f ? std::abs(clip.w) : 1e-6f;
    // The view looks down its negative z axis, so the sign is turned to make distances in front
    // positive.
    return {(clip.x / cw * 0.5f + 0.5f) * w, (clip.y / cw * 0.5f + 0.5f) * h, -view.z};
}

Camera* Camera::main(Engine& engine) {
    SceneObject* o = engine.mainCamera();
    if (!o) return nullptr;
    Camera* c = o->getComponent<Camera>();
    return (c && c->running()) ? c : nullptr;
}

void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("viewModelLayer", &Camera::viewModelLayer)
        .range(-1, 31)
        .field("viewModelFieldOfView", &Camera::viewModelFieldOfView)
        .range(0, 179);
}

}  // namespace heist
