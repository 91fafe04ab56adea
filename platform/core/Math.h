#pragma once
// Vectors and rotations of the game world: world units, y up, right-handed (glm conventions).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace heist {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// An RGBA colour, each channel in [0, 1].
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
};

/// Rotation from Euler angles in degrees (pitch about x, yaw about y, roll about z).
Quat quatFromEulerDegrees(const Vec3& degrees);
/// Euler angles in degrees of a rotation (inverse of quatFromEulerDegrees up to wrap-around).
Vec3 eulerDegreesFromQuat(const Quat& q);

inline constexpr Quat identityQuat() {
    return Quat(1, 0, 0, 0);
}

}  // namespace heist
