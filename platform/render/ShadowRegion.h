#pragma once
// ShadowRegion: which texels of a shadow map moving casters touch, so that a live map (the
// still geometry's depth with this frame's moving casters drawn in, ShadowMaps.h) is made by
// restoring only what last frame's casters overwrote instead of copying the whole map.
#include <vector>

#include "platform/core/Math.h"

namespace heist {

/// Texels [x0, x1) x [y0, y1) of a map, in the map's own texel grid (y up, as GL's viewport).
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const TexelRect&) const = default;
};

/// The smallest rect holding both (an empty one adds nothing).
TexelRect unite(const TexelRect& a, const TexelRect& b);
/// The part of `a` inside `b`; empty when they do not meet.
TexelRect intersect(const TexelRect& a, const TexelRect& b);

/// The texels of `viewport` (a map or one tile of an atlas) a sphere may cover when drawn with
/// `viewProj`, a texel of margin included; the whole viewport when the sphere reaches behind
/// the map's eye (a spot's perspective then spreads it without bound). Depth is not looked at:
/// a sun map clamps its casters' depth rather than clipping them.
TexelRect sphereRect(const Mat4& viewProj, const Vec3& center, float radius,
                     const TexelRect& viewport);

/// The texels where a live map may differ from its still copy, as a few rects (neighbours are
/// merged once there are more than `kMaxRects`, so the cover only ever grows).
class StaleRegion {
public:
    static constexpr int kMaxRects = 8;
    void add(const TexelRect& r);
    /// The rects to restore, emptying the region.
    std::vector<TexelRect> take();
    const std::vector<TexelRect>& rects() const { return rects_; }

private:
    std::vector<TexelRect> rects_;
};

}  // namespace heist
