#pragma once
// Directions and angles of the player's view.
//
// The world is right-handed with y up and a view looking along its object's +z, so the
// viewer's right is the object's -x (SceneObject::right() points to the viewer's left). The
// kit and the camera rig think in the player's terms instead: "right" is the viewer's right,
// and view angles are degrees with
//   pitch  about x, positive tilting the view down (so -pitch looks up),
//   yaw    about y, positive turning the view to the right,
//   roll   about z, positive tilting the view's top to the left,
// applied roll first, then pitch, then yaw (a turntable: yaw stays about world up).
#include "platform/core/Math.h"

namespace heist {

class SceneObject;

/// The viewer's right of an object (its -x axis in world space).
Vec3 viewRight(const SceneObject& o);
/// The viewer's right of a rotation.
Vec3 viewRight(const Quat& q);

/// Rotation from view angles (pitch, yaw, roll) in degrees.
Quat viewRotation(const Vec3& pitchYawRoll);
/// View angles of a rotation, each in (-180, 180]; pitch in [-90, 90].
Vec3 viewAngles(const Quat& q);

/// `angle` reduced modulo 360 keeping its sign (so in (-360, 360)), then clamped to [min, max].
float clampAngle(float angle, float min, float max);

/// Critically damped smoothing of `current` toward `target` (the usual "smooth damp"):
/// `velocity` carries over between calls, `smoothTime` (seconds, at least 1e-4) is about the
/// time to cover most of the way, `dt` the frame's seconds. No speed limit.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float dt);

/// Spherical interpolation from `a` to `b` by `t` clamped to [0, 1] (shortest way).
Quat slerpClamped(const Quat& a, const Quat& b, float t);
/// Linear interpolation by `t` clamped to [0, 1].
float lerpClamped(float a, float b, float t);

}  // namespace heist
