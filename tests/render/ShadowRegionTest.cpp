// Which texels of a shadow map a moving caster touches, and the record of where a live map
// differs from its still copy: a texel missed by either shows as a stale shadow.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/render/ShadowFit.h"
#include "platform/render/ShadowRegion.h"

namespace heist::test {
namespace {

bool holds(const TexelRect& r, float x, float y) {
    return x >= static_cast<float>(r.x0) && x <= static_cast<float>(r.x1) &&
           y >= static_cast<float>(r.y0) && y <= static_cast<float>(r.y1);
}

bool holds(const TexelRect& outer, const TexelRect& inner) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
           inner.y1 <= outer.y1;
}

TEST(ShadowRegion, ACastersRectHoldsEveryTexelItsSphereCovers) {
    ShadowCamera cam;
    cam.position = {0, 1.75f, 0};
    SunShadow sun = fitSunShadow(cam, 70, {0.3f, -1, 0.2f}, 2048, 80, 4);
    Mat4 spot = spotShadowMatrix({0, 6, 10}, {0, -1, 0.1f}, 70, 14);
    struct Case {
        const char* what;
        Mat4 viewProj;
        TexelRect viewport;
        Vec3 center;
        float radius;
    };
    const Case cases[] = {
        {"a guard in the sun's map", sun.viewProj, {0, 0, 2048, 2048}, {3, 0.9f, 12}, 0.6f},
        {"a head in the sun's map", sun.viewProj, {0, 0, 2048, 2048}, {-8, 1.7f, 30}, 0.14f},
        {"a guard under a lamp, top right tile", spot, {512, 512, 1024, 1024}, {0.5f, 1, 11}, 0.6f},
        {"near the lamp, bottom left tile", spot, {0, 0, 512, 512}, {0.3f, 4.5f, 10.2f}, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TexelRect r = sphereRect(c.viewProj, c.center, c.radius, c.viewport);
        ASSERT_FALSE(r.empty());
        EXPECT_TRUE(holds(c.viewport, r));
        // Far smaller than the viewport: the point of the rect.
        EXPECT_LT((r.x1 - r.x0) * (r.y1 - r.y0),
                  (c.viewport.x1 - c.viewport.x0) * (c.viewport.y1 - c.viewport.y0) / 8);
        for (int i = 0; i < 400; ++i) {
            float u = static_cast<float>(i % 20) / 19.f, v = static_cast<float>(i / 20) / 19.f;
            float theta = u * 6.2831853f, phi = (v - 0.5f) * 3.1415927f;
            Vec3 p = c.center + c.radius * Vec3(std::cos(phi) * std::cos(theta), std::sin(phi),
                                                std::cos(phi) * std::sin(theta));
            Vec4 q = c.viewProj * Vec4(p, 1);
            float x = static_cast<float>(c.viewport.x0) +
                      (q.x / q.w * 0.5f + 0.5f) * static_cast<float>(c.viewport.x1 - c.viewport.x0);
            float y = static_cast<float>(c.viewport.y0) +
                      (q.y / q.w * 0.5f + 0.5f) * static_cast<float>(c.viewport.y1 - c.viewport.y0);
            EXPECT_TRUE(holds(r, x, y)) << "point " << i << " at " << x << ", " << y;
        }
    }
}

TEST(ShadowRegion, CastersBehindTheLampOrOutsideTheMap) {
    Mat4 spot = spotShadowMatrix({0, 6, 0}, {0, -1, 0}, 70, 14);
    const TexelRect tile{512, 0, 1024, 512};
    // Reaching above the lamp: its picture in a perspective map has no bound.
    EXPECT_EQ(sphereRect(spot, {0, 6.2f, 0}, 0.5f, tile), tile);
    // Wholly beside the cone: nothing to draw, and a huge distance does not overflow.
    EXPECT_TRUE(sphereRect(spot, {30, 0, 0}, 0.5f, tile).empty());
    EXPECT_TRUE(sphereRect(spot, {3e9f, 0, 0}, 0.5f, tile).empty());
    // Overhanging the tile's edge: cut to the tile.
    TexelRect r = sphereRect(spot, {5.5f, 0, 0}, 1.5f, tile);
    ASSERT_FALSE(r.empty());
    EXPECT_TRUE(holds(tile, r));
    EXPECT_TRUE(r.x0 == tile.x0 || r.x1 == tile.x1);
}

TEST(ShadowRegion, TheStaleRecordOnlyGrowsUntilTaken) {
    StaleRegion stale;
    std::vector<TexelRect> added;
    // A row of guards' rects, more than the record keeps apart, then one inside another.
    for (int i = 0; i < 20; ++i) {
        TexelRect r{i * 37 % 900, i * 53 % 700, i * 37 % 900 + 20 + i, i * 53 % 700 + 30};
        stale.add(r);
        added.push_back(r);
    }
    stale.add({2, 2, 5, 5});
    added.push_back({2, 2, 5, 5});
    stale.add({});
    EXPECT_LE(static_cast<int>(stale.rects().size()), StaleRegion::kMaxRects);
    for (const TexelRect& a : added) {
        bool covered = false;
        for (const TexelRect& r : stale.rects()) covered = covered || holds(r, a);
        EXPECT_TRUE(covered) << a.x0 << "," << a.y0 << " " << a.x1 << "," << a.y1;
    }
    std::size_t before = stale.rects().size();
    stale.add(stale.rects().front());  // already held: kept once
    EXPECT_EQ(stale.rects().size(), before);
    EXPECT_EQ(stale.take().size(), before);
    EXPECT_TRUE(stale.rects().empty());
}

}  // namespace
}  // namespace heist::test
