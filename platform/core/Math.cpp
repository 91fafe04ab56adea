#include "platform/core/Math.h"

namespace heist {

Quat quatFromEulerDegrees(const Vec3& degrees) {
    return Quat(glm::radians(degrees));
}

Vec3 eulerDegreesFromQuat(const Quat& q) {
    return glm::degrees(glm::eulerAngles(q));
}

}  // namespace heist
