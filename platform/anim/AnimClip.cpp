#include "platform/anim/AnimClip.h"

#include <algorithm>
#include <cmath>

namespace heist {

namespace {

/// Index i of the key at or before `t` and the blend `f` toward key i + 1.
template <class V>
std::size_t locate(const AnimKeys<V>& keys, float t, float& f) {
    const auto& ts = keys.times;
    f = 0;
    if (t <= ts.front()) return 0;
    if (t >= ts.back()) return ts.size() - 1;
    std::size_t hi =
        static_cast<std::size_t>(std::upper_bound(ts.begin(), ts.end(), t) - ts.begin());
    std::size_t lo = hi - 1;
    float span = ts[hi] - ts[lo];
    f = span > 0 ? (t - ts[lo]) / span : 1.f;
    return lo;
}

}  // namespace

Vec3 sampleVec3(const AnimKeys<Vec3>& keys, float t, bool step) {
    float f = 0;
    std::size_t i = locate(keys, t, f);
    if (step || f == 0) return keys.values[i];
    return glm::mix(keys.values[i], keys.values[i + 1], f);
}

void RotationKeys::prepare() {
    angles.assign(values.size(), 0.f);
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        float d = glm::dot(values[i], values[i + 1]);
        if (d < 0) {
            values[i + 1] = -values[i + 1];
            d = -d;
        }
        angles[i] = std::acos(std::min(d, 1.f));
    }
}

Quat sampleQuat(const RotationKeys& keys, float t, bool step) {
    float f = 0;
    std::size_t i = locate(keys, t, f);
    if (step || f == 0) return keys.values[i];
    const Quat& a = keys.values[i];
    const Quat& b = keys.values[i + 1];
    const float angle = keys.angles[i];
    // Slerp with the segment's angle worked out at load time; nearly equal keys blend
    // linearly (the same rotation to float precision, and no division by a tiny sine).
    if (angle < 1e-3f) return glm::normalize(a * (1 - f) + b * f);
    const float inv = 1.f / std::sin(angle);
    return a * (std::sin((1 - f) * angle) * inv) + b * (std::sin(f * angle) * inv);
}

float clipTime(const AnimClip& clip, double seconds, bool loop) {
    const double len = clip.length;
    if (len <= 0) return 0;
    if (loop) {
        double r = std::fmod(seconds, len);
        if (r < 0) r += len;
        return static_cast<float>(r);
    }
    return static_cast<float>(std::clamp(seconds, 0.0, len));
}

}  // namespace heist
