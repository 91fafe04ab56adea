#include "platform/playerkit/KitMath.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/SceneObject.h"

namespace heist {

Vec3 viewRight(const SceneObject& o) {
    return -o.right();
}

Vec3 viewRight(const Quat& q) {
    return q * Vec3(-1, 0, 0);
}

Quat viewRotation(const Vec3& e) {
    // Engine rotations follow the right-hand rule: +yaw about y would turn the view left and
    // +roll about z would tilt its top right, so both take the opposite sign.
    return glm::angleAxis(glm::radians(-e.y), Vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(e.x), Vec3(1, 0, 0)) *
           glm::angleAxis(glm::radians(-e.z), Vec3(0, 0, 1));
}

Vec3 viewAngles(const Quat& q) {
    // R = Ry(a) Rx(b) Rz(c): m12 = -sin b, m02 = sin a cos b, m22 = cos a cos b,
    // m10 = cos b sin c, m11 = cos b cos c (row, column).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    float sb = std::clamp(-at(1, 2), -1.f, 1.f);
    float b = std::asin(sb);
    float a, c;
    if (std::fabs(sb) < 0.9999f) {
        a = std::atan2(at(0, 2), at(2, 2));
        c = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis; keep roll 0.
        a = std::atan2(-at(2, 0), at(0, 0));
        c = 0;
    }
    auto wrap = [](float deg) {
        if (deg <= -180) deg += 360;
        if (deg > 180) deg -= 360;
        return deg == -0.f ? 0.f : deg;
    };
    return {wrap(glm::degrees(b)), wrap(-glm::degrees(a)), wrap(-glm::degrees(c))};
}

float clampAngle(float angle, float min, float max) {
    angle = std::fmod(angle, 360.f);
    return std::clamp(angle, min, max);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (!(dt > 0)) return current;
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // Never overshoot the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (!(dt > 0)) return current;
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = current - target;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    Vec3 out = target + (change + temp) * exp;
    // Never overshoot the target.
    if (glm::dot(target - current, out - target) > 0) {
        out = target;
        velocity = Vec3(0);
    }
    return out;
}

Quat slerpClamped(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, std::clamp(t, 0.f, 1.f));
}

float lerpClamped(float a, float b, float t) {
    return a + (b - a) * std::clamp(t, 0.f, 1.f);
}

}  // namespace heist
