#include "platform/core/Math.h"

#include <cmath>

namespace heist {

Quat quatFromEulerDegrees(const Vec3& degrees) {
    return Quat(glm::radians(degrees));
}

Vec3 eulerDegreesFromQuat(const Quat& qf) {
    // The inverse of quatFromEulerDegrees (R = Rz Ry Rx), worked out in double from the
    // rotation matrix with atan2 throughout: the usual asin of one element loses a tenth of a
    // degree near a yaw of 90, where it is flat.
    const glm::dquat q = glm::normalize(glm::dquat(qf.w, qf.x, qf.y, qf.z));
    const double m00 = 1 - 2 * (q.y * q.y + q.z * q.z), m10 = 2 * (q.x * q.y + q.w * q.z);
    const double m20 = 2 * (q.x * q.z - q.w * q.y), m21 = 2 * (q.y * q.z + q.w * q.x);
    const double m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    const double cy = std::sqrt(m00 * m00 + m10 * m10);
    double pitch, yaw = std::atan2(-m20, cy), roll;
    if (cy > 1e-7) {
        pitch = std::atan2(m21, m22);
        roll = std::atan2(m10, m00);
    } else {
        // Yaw of +-90: pitch and roll turn about one axis; all of it goes to pitch.
        const double m11 = 1 - 2 * (q.x * q.x + q.z * q.z), m12 = 2 * (q.y * q.z - q.w * q.x);
        pitch = std::atan2(-m12, m11);
        roll = 0;
    }
    // No negative zeros: they print as "-0".
    return Vec3(static_cast<float>(glm::degrees(pitch) + 0.0),
                static_cast<float>(glm::degrees(yaw) + 0.0),
                static_cast<float>(glm::degrees(roll) + 0.0));
}

}  // namespace heist
