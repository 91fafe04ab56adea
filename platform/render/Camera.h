#pragma once
// Camera: a perspective view from its object, looking along the object's forward (+z) with
// its up (+y). The main camera is the object tagged "MainCamera" (Engine::mainCamera()).
#include "platform/core/Codecs.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

/// A half-line in world space; `direction` has unit length.
struct CameraRay {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};
    Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

class Camera : public ScriptComponent {
public:
    float fieldOfView = 60;  ///< vertical, degrees (clamped to 1..179 when used)
    float nearClip = 0.3f;   ///< world units, above 0
    float farClip = 1000;    ///< world units, above nearClip
    /// What the screen shows where no geometry is drawn (fog colour when fog is on, the sky
    /// while an Environment runs).
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    /// Objects on this layer are first-person view models (the player's hands and weapons):
    /// drawn after the world over a cleared depth buffer with their own near plane, so they
    /// never sink into a wall, and never throw shadows. -1: none.
    int viewModelLayer = kViewModelLayer;
    /// Vertical field of view of the view models, degrees; 0: the camera's own.
    float viewModelFieldOfView = 0;

    /// The layer view models sit on unless a camera says otherwise.
    static constexpr int kViewModelLayer = 14;

    /// World-to-view matrix (no scale of the object).
    Mat4 viewMatrix() const;
    /// View-to-clip matrix for a viewport of `aspect` = width / height.
    Mat4 projectionMatrix(float aspect) const;
    /// The view models' view-to-clip matrix: near 0.01, far 20 world units.
    Mat4 viewModelProjection(float aspect) const;
    /// The ray from the camera through a screen point in pixels (origin bottom-left), for a
    /// screen of `screen` size. Starts on the near plane.
    CameraRay screenPointToRay(Vec2 pixel, const Screen& screen) const;
    /// Screen pixel (origin bottom-left) of a world point; z is the distance in front of the
    /// camera (negative behind it).
    Vec3 worldToScreenPoint(const Vec3& world, const Screen& screen) const;

    /// The running Camera on the engine's main camera object, or null.
    static Camera* main(Engine& engine);

    static void reflect(TypeBuilder<Camera>& t);
};

}  // namespace heist
