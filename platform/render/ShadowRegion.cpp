/*
 * Turns the spheres round shadow casters into texel rects and gathers those rects until they are
 * taken for restoring. sphereRect projects a box round the sphere, widens the result and cuts it
 * to the viewport with intersect. StaleRegion::add collects rects, using unite both to spot one
 * already covered and to keep the list short, and take hands the list over and leaves an empty
 * one.
 */
#include "platform/render/ShadowRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace heist {

TexelRect unite(const TexelRect& a, const TexelRect& b) {
    // An empty rect's corners must not count: {0,0,0,0} joined with {100,100,120,120} would
    // otherwise stretch down to 0,0.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

TexelRect intersect(const TexelRect& a, const TexelRect& b) {
    TexelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                std::min(a.y1, b.y1)};
    return r.empty() ? TexelRect{} : r;
}

TexelRect sphereRect(const Mat4& viewProj, const Vec3& center, float radius,
                     const TexelRect& viewport) {
    if (viewport.empty()) return {};
    float r = std::max(radius, 0.f);
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {-lo[0], -lo[1]};
    // The corners of the box round the sphere: their picture holds the sphere's.
    for (int c = 0; c < 8; ++c) {
        Vec3 p = center + Vec3(c & 1 ? r : -r, c & 2 ? r : -r, c & 4 ? r : -r);
        Vec4 q = viewProj * Vec4(p, 1);
        // Negated so that a NaN w also takes this way out; a w at or below zero would flip or blow
        // up the division.
        if (!(q.w > 1e-6f)) return viewport;
        for (int a = 0; a < 2; ++a) {
            float v = q[a] / q.w;
            lo[a] = std::min(lo[a], v);
            hi[a] = std::max(hi[a], v);
        }
    }
    // With a viewport 1024 wide from 0, ndc 0 gives 512, and an ndc of 5 is cut to 2 and gives
    // 1536, still outside.
    auto texel = [&](float ndc, int a) {
        int from = a == 0 ? viewport.x0 : viewport.y0;
        int size = a == 0 ? viewport.x1 - viewport.x0 : viewport.y1 - viewport.y0;
        // Clamped first: a caster far outside the view would overflow an int.
        return static_cast<float>(from) +
               (std::clamp(ndc, -2.f, 2.f) * 0.5f + 0.5f) * static_cast<float>(size);
    };
    TexelRect out{static_cast<int>(std::floor(texel(lo[0], 0))) - 1,
                  static_cast<int>(std::floor(texel(lo[1], 1))) - 1,
                  static_cast<int>(std::ceil(texel(hi[0], 0))) + 1,
                  static_cast<int>(std::ceil(texel(hi[1], 1))) + 1};
    return intersect(out, viewport);
}

void StaleRegion::add(const TexelRect& r) {
    if (r.empty()) return;
    for (const TexelRect& have : rects_)
        if (unite(have, r) == have) return;
    rects_.push_back(r);
    while (static_cast<int>(rects_.size()) > kMaxRects) {
        // Merge the pair whose common rect wastes the least area.
        auto area = [](const TexelRect& t) {
            return static_cast<long long>(t.x1 - t.x0) * static_cast<long long>(t.y1 - t.y0);
        };
        std::size_t bi = 0, bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < rects_.size(); ++i)
            for (std::size_t j = i + 1; j < rects_.size(); ++j) {
                // Overlap makes this negative: two 10x10 rects sharing half give 150 - 200 = -50,
                // while a gap of 10 between them gives 300 - 200 = 100.
                long long waste =
                    area(unite(rects_[i], rects_[j])) - area(rects_[i]) - area(rects_[j]);
                if (waste < best) {
                    best = waste;
                    bi = i;
                    bj = j;
                }
            }
        rects_[bi] = unite(rects_[bi], rects_[bj]);
        // j starts above i, so erasing bj leaves the merged rect at bi in place.
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

std::vector<TexelRect> StaleRegion::take() {
    std::vector<TexelRect> out;
    out.swap(rects_);
    return out;
}

}  // namespace heist
