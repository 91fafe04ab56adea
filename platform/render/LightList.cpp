/*
 * Narrows the scene's lights to those that matter for a frame, then for one surface or ground
 * cell. gatherLights fills a list, nearest to the eye first; pickLights and LightGrid::build then
 * pick from it and hand out indices, not lights. Those indices hold only while the list keeps its
 * order, so gather first and leave the list unsorted afterwards. Lights with a shadowSlot of 0 or
 * more are passed over by both pickers.
 */
#include "platform/render/LightList.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ColorSpace.h"
#include "platform/render/PointLight.h"
#include "platform/render/SpotLight.h"

namespace heist {

// glm stores columns, so after the transpose t[i] is row i of the matrix. A clip-space bound such
// as -w <= x then reads dot(row 3 + row 0, point) >= 0, giving planes whose normals point inwards.
ViewVolume::ViewVolume(const Mat4& m) {
    glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    // With unit normals, a plane's dot product is a true distance, which outsideSphere compares
    // with a radius.
    for (auto& p : planes) p /= glm::length(Vec3(p));
}

// False means "maybe visible": a sphere beyond a corner can pass all six planes.
bool ViewVolume::outsideSphere(const Vec3& c, float r) const {
    for (const auto& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return true;
    return false;
}

bool ViewVolume::outsideBox(const Vec3& lo, const Vec3& hi) const {
    for (const auto& p : planes) {
        // The box corner furthest along the plane's normal; if even that is behind the plane, the
        // whole box is.
        Vec3 far{p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z};
        if (glm::dot(Vec3(p), far) + p.w < 0) return true;
    }
    return false;
}

bool lightReaches(const FrameLight& l, const Vec3& center, float radius) {
    Vec3 v = center - l.position;
    float d = glm::length(v);
    if (d - radius >= l.range) return false;
    // A centre within the radius counts as reached, which also keeps d = 0 out of the divisions
    // below.
    if (!l.spot || d <= radius) return true;
    // The sphere touches the cone when the angle between the axis and the sphere's centre,
    // less the angle the sphere covers, is within the cone's half-angle.
    float axisAngle = std::acos(std::clamp(glm::dot(v, l.direction) / d, -1.f, 1.f));
    // With radius 1 and d 2 the sphere covers 30 degrees, so at 45 degrees off the axis it still
    // touches a cone of half-angle 20, as 45 - 30 = 15.
    float cover = std::asin(std::clamp(radius / d, 0.f, 1.f));
    float half = std::acos(std::clamp(l.cosOuter, -1.f, 1.f));
    return axisAngle - cover <= half;
}

namespace {

template <class L>
bool lightOf(const L& c, float night, FrameLight& out) {
    float k = std::max(c.intensity, 0.f) * (c.nightOnly ? std::clamp(night, 0.f, 1.f) : 1.f);
    // Written as !(x > 0) so that NaN is rejected too.
    if (!(k > 0) || !(c.range > 0) || !std::isfinite(c.range)) return false;
    out.position = c.object().position();
    out.source = &c;
    out.range = c.range;
    out.color = linearFromSrgb(c.color) * k;
    return out.color.x + out.color.y + out.color.z > 0;
}

}  // namespace

void gatherLights(const Engine& engine, const ViewVolume& view, const Vec3& eye, float maxDistance,
                  float night, std::vector<FrameLight>& out) {
    out.clear();
    auto keep = [&](const FrameLight& l) {
        if (view.outsideSphere(l.position, l.range)) return false;
        // Distance is taken to the edge of the light's reach: 50 away with range 10 counts as 40.
        // A maxDistance of 0 or less turns the limit off.
        return !(maxDistance > 0) || glm::length(l.position - eye) - l.range <= maxDistance;
    };
    for (const PointLight* p : PointLight::allRunning()) {
        if (&p->engine() != &engine || !p->running()) continue;
        FrameLight l;
        if (lightOf(*p, night, l) && keep(l)) out.push_back(l);
    }
    for (const SpotLight* s : SpotLight::allRunning()) {
        if (&s->engine() != &engine || !s->running()) continue;
        FrameLight l;
        if (!lightOf(*s, night, l)) continue;
        l.spot = true;
        l.direction = s->direction();
        l.cosOuter = s->cosOuter();
        l.cosInner = s->cosInner();
        l.castShadows = s->castShadows;
        // The test uses position and range alone, so a spot is kept by its full sphere, not its
        // cone.
        if (keep(l)) out.push_back(l);
    }
    auto gap = [&](const FrameLight& l) {
        return std::max(glm::length(l.position - eye) - l.range, 0.f);
    };
    // Lights whose range contains the eye all have gap 0; the stable sort leaves them in gathering
    // order, points before spots. Sorting before the cut below drops the furthest.
    std::stable_sort(out.begin(), out.end(),
                     [&](const FrameLight& a, const FrameLight& b) { return gap(a) < gap(b); });
    if (out.size() > static_cast<std::size_t>(kMaxFrameLights))
        out.resize(static_cast<std::size_t>(kMaxFrameLights));
}

int pickLights(const std::vector<FrameLight>& lights, const Vec3& center, float radius,
               int maxCount, int* out) {
    maxCount = std::clamp(maxCount, 0, kMaxLightsPerSurface);
    float dist[kMaxLightsPerSurface];
    int n = 0;
    for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
        const FrameLight& l = lights[static_cast<std::size_t>(i)];
        if (l.shadowSlot >= 0 || !lightReaches(l, center, radius)) continue;
        float d = std::max(glm::length(l.position - center) - radius, 0.f);
        // Insertion into the sorted short list; a light no nearer than the last is dropped
        // once the list is full, so equal distances keep the lights' order.
        int at = n;
        while (at > 0 && dist[at - 1] > d) --at;
        // With maxCount 2 and distances 1 and 4, a light at 3 gets slot 1 and pushes out the 4. A
        // maxCount of 0 rejects every light here.
        if (at >= maxCount) continue;
        int last = std::min(n, maxCount - 1);
        for (int k = last; k > at; --k) {
            dist[k] = dist[k - 1];
            out[k] = out[k - 1];
        }
        dist[at] = d;
        out[at] = i;
        if (n < maxCount) ++n;
    }
    return n;
}

void LightGrid::build(const std::vector<FrameLight>& lights, const Vec3& eye, float halfExtent,
                      int maxPerCell) {
    const float cell = std::max(cellSize, 0.5f);
    // At most 64 cells a side: beyond that the fog hides the difference anyway.
    halfExtent = std::clamp(halfExtent, cell, cell * 32);
    w_ = d_ = static_cast<int>(std::ceil(2 * halfExtent / cell));
    // Snapping to whole cells keeps cell borders fixed in the world as the eye moves: with cell 4,
    // eye.x 10 and halfExtent 16, -6 becomes -8.
    origin_ = {std::floor((eye.x - halfExtent) / cell) * cell,
               std::floor((eye.z - halfExtent) / cell) * cell};
    const std::size_t entries =
        static_cast<std::size_t>(w_) * static_cast<std::size_t>(d_) * kMaxLightsPerSurface;
    // 255 marks an empty slot, so the light count below is capped at 255 to keep the highest index
    // at 254.
    cells_.assign(entries, 255);
    dist_.assign(entries, 0);
    std::vector<int> count(static_cast<std::size_t>(w_ * d_), 0);
    maxPerCell = std::clamp(maxPerCell, 0, kMaxLightsPerSurface);
    const int nLights = std::min(static_cast<int>(lights.size()), 255);
    for (int i = 0; i < nLights; ++i) {
        const FrameLight& l = lights[static_cast<std::size_t>(i)];
        if (l.shadowSlot >= 0) continue;
        // A light wholly off the grid ends with x0 > x1 or z0 > z1, and the loops do not run.
        int x0 =
            std::max(0, static_cast<int>(std::floor((l.position.x - l.range - origin_.x) / cell)));
        int x1 = std::min(
            w_ - 1, static_cast<int>(std::floor((l.position.x + l.range - origin_.x) / cell)));
        int z0 =
            std::max(0, static_cast<int>(std::floor((l.position.z - l.range - origin_.y) / cell)));
        int z1 = std::min(
            d_ - 1, static_cast<int>(std::floor((l.position.z + l.range - origin_.y) / cell)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                float lx = origin_.x + static_cast<float>(x) * cell;
                float lz = origin_.y + static_cast<float>(z) * cell;
                // Distance in the ground plane from the light to the cell's square.
                float dx = std::max({lx - l.position.x, 0.f, l.position.x - (lx + cell)});
                float dz = std::max({lz - l.position.z, 0.f, l.position.z - (lz + cell)});
                if (dx * dx + dz * dz >= l.range * l.range) continue;
                // Reach is tested against the cell's nearest point, but ranking uses its centre.
                float mx = lx + cell * 0.5f - l.position.x, mz = lz + cell * 0.5f - l.position.z;
                float d = std::sqrt(mx * mx + mz * mz);
                std::size_t c = static_cast<std::size_t>(z) * static_cast<std::size_t>(w_) +
                                static_cast<std::size_t>(x);
                std::uint8_t* idx = &cells_[c * kMaxLightsPerSurface];
                float* dd = &dist_[c * kMaxLightsPerSurface];
                int& n = count[c];
                int at = n;
                while (at > 0 && dd[at - 1] > d) --at;
                if (at >= maxPerCell) continue;
                for (int k = std::min(n, maxPerCell - 1); k > at; --k) {
                    dd[k] = dd[k - 1];
                    idx[k] = idx[k - 1];
                }
                dd[at] = d;
                idx[at] = static_cast<std::uint8_t>(i);
                if (n < maxPerCell) ++n;
            }
    }
}

// Needs room for kMaxLightsPerSurface entries in out. The cell size must be worked out as in
// build, or positions map to the wrong cells.
int LightGrid::lightsAt(const Vec3& p, int* out) const {
    const float cell = std::max(cellSize, 0.5f);
    // floor comes before the cast because a cast alone would turn -0.5 into cell 0 instead of -1.
    int x = static_cast<int>(std::floor((p.x - origin_.x) / cell));
    int z = static_cast<int>(std::floor((p.z - origin_.y) / cell));
    if (x < 0 || z < 0 || x >= w_ || z >= d_) return 0;
    const std::uint8_t* idx = &cells_[static_cast<std::size_t>(z * w_ + x) * kMaxLightsPerSurface];
    int n = 0;
    // Slots fill from the front, so the first 255 ends the list.
    while (n < kMaxLightsPerSurface && idx[n] != 255) {
        out[n] = idx[n];
        ++n;
    }
    return n;
}

}  // namespace heist
