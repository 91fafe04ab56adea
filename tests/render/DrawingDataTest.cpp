// Fonts, debug shapes, cameras, fog and primitive meshes: the drawing data that needs no GPU.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/FogSettings.h"
#include "platform/render/Font.h"
#include "platform/render/MeshData.h"
#include "platform/render/PrimitiveDetail.h"
#include "platform/render/RenderComponents.h"

namespace heist::test {
namespace {

// Malformed input yields U+FFFD and decoding goes on. For E2 28 A1 the lead byte alone is
// replaced, '(' is then read as itself, and the stray A1 gives a second replacement. A valid
// example is E2 82 AC: 0x2000 + 0x80 + 0x2C = 0x20AC.
TEST(Utf8, CodePointsAndMalformedBytes) {
    struct Case {
        std::string text;
        std::vector<std::uint32_t> cps;
    } cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},        // é
        {"\xE2\x82\xAC", {0x20AC}},  // €
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},                       // cut short
        {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},  // bad continuation
        {"\xFF"
         "a",
         {0xFFFD, 'a'}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> got;
        // The loop has no increment of its own: nextCodePoint moves i forward. It must consume at
        // least one byte even on bad input, or this would never end.
        for (std::size_t i = 0; i < c.text.size();) got.push_back(nextCodePoint(c.text, i));
        EXPECT_EQ(got, c.cps) << c.text;
    }
}

struct Text : ::testing::Test {
    void SetUp() override {
        font = Font::defaultFont();
        // Skipping in SetUp keeps the test bodies, which use font unchecked, from running with a
        // null pointer.
        if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    Font* font = nullptr;
    std::vector<GlyphQuad> quads;
    static float minX(const std::vector<GlyphQuad>& q) {
        // Starts far outside any layout, so an empty quad list gives an edge that fails the
        // comparisons instead of passing by chance.
        float m = 1e9f;
        for (const auto& g : q) m = std::min(m, g.x0);
        return m;
    }
    static float maxX(const std::vector<GlyphQuad>& q) {
        float m = -1e9f;
        for (const auto& g : q) m = std::max(m, g.x1);
        return m;
    }
};

TEST_F(Text, LinesWrapAtTheRectangleAndAlign) {
    float one = font->measure("Mission", 32);
    EXPECT_GT(one, 50);
    EXPECT_NEAR(font->measure("Mission", 64), 2 * one, 2) << "width grows with the size";

    font->layout("Mission select", 32, 0, 0, 1000, 100, HAlign::Left, quads);
    // "Mission" has 7 letters and "select" has 6, which makes 13.
    ASSERT_EQ(quads.size(), 13u) << "one quad per visible glyph, none for the space";
    float top = quads.front().y1;
    // Tops of tall and short letters differ, so they are only held within 40 px of the first one;
    // that is enough to show a single line at size 32.
    for (const auto& q : quads) EXPECT_LT(std::abs(q.y1 - top), 40);

    quads.clear();
    // The box is 10 px wider than "Mission", so the first word fits but the whole text does not
    // and has to break at the space.
    font->layout("Mission select", 32, 0, 0, one + 10, 200, HAlign::Left, quads);
    float lowest = 1e9f, highest = -1e9f;
    for (const auto& q : quads) {
        lowest = std::min(lowest, q.y0);
        highest = std::max(highest, q.y1);
        EXPECT_LE(q.x1, one + 12) << "wrapped text stays inside the rectangle";
    }
    EXPECT_GT(highest - lowest, 60) << "two lines";

    struct Case {
        HAlign align;
        float left, right;  // expected edges of a short word in a 400 px box
    };
    // The expected edges follow from the measured width w in a 400 px box: centred text leaves
    // (400 - w) / 2 on each side. The tolerance of 4 px allows for drawn glyphs that do not fill
    // the measured width exactly.
    float w = font->measure("OK", 32);
    for (Case c : {Case{HAlign::Left, 0, w}, Case{HAlign::Center, 200 - w / 2, 200 + w / 2},
                   Case{HAlign::Right, 400 - w, 400}}) {
        quads.clear();
        font->layout("OK", 32, 0, 0, 400, 100, c.align, quads);
        EXPECT_NEAR(minX(quads), c.left, 4);
        EXPECT_NEAR(maxX(quads), c.right, 4);
    }
}

TEST_F(Text, HugeSizesScaleTheLargestAtlasAndUnknownGlyphsFallBack) {
    // A request for 400 px is answered with an atlas of at most 128 px, and measure() has to make
    // up the difference by scaling. The width of "W" at 400 must therefore be four times that at
    // 100.
    const FontSize& a = font->size(400);
    EXPECT_LE(a.pixels, 128);
    EXPECT_GT(a.atlasWidth, 0);
    EXPECT_NEAR(font->measure("W", 400), font->measure("W", 100) * 4, 4);
    quads.clear();
    // The three bytes form one code point, so the fallback must give one quad and not three.
    font->layout("\xE4\xB8\xAD", 32, 0, 0, 100, 100, HAlign::Left,
                 quads);  // a CJK glyph: not in the atlas
    EXPECT_EQ(quads.size(), 1u) << "drawn as '?' rather than nothing";
}

TEST(DebugShapes, BelongToTheFrameTheyWereAddedIn) {
    Engine e;
    // Steps once first, so the shapes are added during a running frame, whose number is then read
    // into f.
    e.step(1.0 / 60);
    DebugDraw::line({0, 0, 0}, {1, 0, 0}, Color::red());
    DebugDraw::sphere({0, 1, 0}, 2);
    DebugDraw::ray({0, 0, 0}, {0, 0, 3});
    auto f = e.time().frame;
    ASSERT_EQ(DebugDraw::lines(f).size(), 2u);
    // A ray is stored as a line from its origin to origin plus direction, which is why two lines
    // are counted above and this one ends at z = 3.
    EXPECT_EQ(DebugDraw::lines(f)[1].b, Vec3(0, 0, 3));
    EXPECT_EQ(DebugDraw::spheres(f).size(), 1u);
    EXPECT_TRUE(DebugDraw::lines(f + 1).empty());
    e.step(1.0 / 60);
    DebugDraw::line({0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(DebugDraw::lines(f + 1).size(), 1u) << "a new frame starts a new set";
    // Only a line was added in the new frame, so the sphere of the frame before must not show up
    // here.
    EXPECT_TRUE(DebugDraw::spheres(f + 1).empty());
}

TEST(Cameras, RaysAndScreenPointsAgree) {
    registerRenderComponents();
    Engine e;
    SceneObject* o = e.createObject("Cam");
    o->setTag("MainCamera");
    // Position and rotation are both away from their defaults, so a conversion that ignored either
    // would fail the checks below.
    o->setPosition({1, 2, 3});
    o->setRotation(quatFromEulerDegrees({10, 30, 0}));
    Camera* cam = o->addComponent<Camera>();
    EXPECT_EQ(Camera::main(e), cam);
    Screen s;
    s.resize(1280, 720);
    // (640, 360) is half of 1280 by 720, the middle of the screen.
    CameraRay centre = cam->screenPointToRay({640, 360}, s);
    EXPECT_NEAR(glm::dot(centre.direction, o->forward()), 1, 1e-4)
        << "the centre ray looks along forward";
    for (Vec2 px : {Vec2(100, 50), Vec2(1200, 700), Vec2(640, 10)}) {
        CameraRay r = cam->screenPointToRay(px, s);
        // Round trip: the pixel becomes a ray, a point 25 along that ray is projected back, and it
        // must land on the same pixel. The pixels chosen are off centre, where an error in field
        // of view or aspect ratio would show.
        Vec3 p = cam->worldToScreenPoint(r.pointAt(25), s);
        EXPECT_NEAR(p.x, px.x, 0.05) << px.x;
        EXPECT_NEAR(p.y, px.y, 0.05) << px.y;
        EXPECT_GT(p.z, 0) << "in front of the camera";
    }
    cam->setEnabled(false);
    // The camera still carries the MainCamera tag, so being disabled is enough to make main()
    // return null.
    EXPECT_EQ(Camera::main(e), nullptr);
}

// Linear fog falls from 1 at start to 0 at end: at 60 it is (110 - 60) / (110 - 10) = 0.5, and
// distances outside that span are clamped. For the exponential modes density times distance is
// 0.05 * 20 = 1, and as 1 squared is still 1, both expect exp(-1).
TEST(Fog, VisibilityByMode) {
    FogSettings f;
    f.start = 10;
    f.end = 110;
    f.density = 0.05f;
    struct Case {
        FogMode mode;
        float distance, expected;
    } cases[] = {
        {FogMode::Linear, 0, 1},
        {FogMode::Linear, 60, 0.5f},
        {FogMode::Linear, 500, 0},
        {FogMode::Exponential, 20, std::exp(-1.f)},
        {FogMode::ExponentialSquared, 20, std::exp(-1.f)},
    };
    for (const auto& c : cases) {
        f.mode = c.mode;
        EXPECT_NEAR(f.visibility(c.distance), c.expected, 1e-5)
            << static_cast<int>(c.mode) << " at " << c.distance;
    }
}

// The coarse meshes drawn for small round shapes keep the full ones' sizes and facing.
TEST(Primitives, ClosedShapesFaceOutwardWithTheDocumentedSizes) {
    struct Case {
        PrimitiveShape shape;
        // Sizes are for shapes centred on the origin, so the bounds checked below run from -half
        // to +half on each axis. A capsule with y = 1 is 2 units tall, and the plane has no
        // height.
        Vec3 half;  // half extents
    } cases[] = {
        {PrimitiveShape::Box, {0.5f, 0.5f, 0.5f}},  {PrimitiveShape::Sphere, {0.5f, 0.5f, 0.5f}},
        {PrimitiveShape::Capsule, {0.5f, 1, 0.5f}}, {PrimitiveShape::Cylinder, {0.5f, 1, 0.5f}},
        {PrimitiveShape::Plane, {5, 0, 5}},
    };
    for (bool coarse : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(coarse ? "coarse" : "full");
            MeshData m = coarse ? makeCoarsePrimitive(c.shape) : makePrimitive(c.shape);
            ASSERT_FALSE(m.indices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            // The bounds start inverted, so the first vertex sets both of them.
            Vec3 hi(-1e9f), lo(1e9f);
            for (const auto& v : m.vertices) {
                hi = glm::max(hi, v.position);
                lo = glm::min(lo, v.position);
                EXPECT_NEAR(glm::length(v.normal), 1, 1e-4);
                // The tangent has to be perpendicular to the normal, or the frame built from the
                // two for normal mapping would be skewed.
                EXPECT_NEAR(glm::dot(Vec3(v.tangent), v.normal), 0, 1e-3);
                EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1);
            }
            // Shapes without a coarse mesh are left out of this check. Where one exists, it must
            // have at most half the indices of the full mesh.
            if (coarse && hasCoarseMesh(c.shape)) {
                EXPECT_LE(m.indices.size() * 2, makePrimitive(c.shape).indices.size());
            }
            // The same tight tolerance holds for the coarse meshes, so switching between the two
            // does not change a shape's extents.
            for (int a = 0; a < 3; ++a) {
                EXPECT_NEAR(hi[a], c.half[a], 1e-4) << static_cast<int>(c.shape);
                EXPECT_NEAR(lo[a], -c.half[a], 1e-4) << static_cast<int>(c.shape);
            }
            // Counter-clockwise from outside: every face normal points away from the centre
            // (the plane's up, +y).
            for (std::size_t t = 0; t < m.indices.size(); t += 3) {
                Vec3 a = m.vertices[m.indices[t]].position,
                     b = m.vertices[m.indices[t + 1]].position,
                     cc = m.vertices[m.indices[t + 2]].position;
                Vec3 n = glm::cross(b - a, cc - a);
                // A triangle with almost no area has no usable normal, and its dot product near 0
                // would fail the strict comparison below.
                if (glm::length(n) < 1e-8f) continue;  // pole slivers
                Vec3 centre = (a + b + cc) / 3.f;
                // For the closed shapes, convex around the origin, the triangle's centre itself
                // points outward. The plane's triangles lie at y = 0, where the centre is at right
                // angles to the normal, so +y is used instead.
                Vec3 outward = c.shape == PrimitiveShape::Plane ? Vec3(0, 1, 0) : centre;
                EXPECT_GT(glm::dot(n, outward), 0)
                    << static_cast<int>(c.shape) << " triangle " << t / 3;
            }
        }
}

TEST(Primitives, TheCoarseMeshIsTakenOnlyWhereItsFacetsCannotBeSeen) {
    // A 60 degree view 720 pixels high: 623.5 pixels per unit at distance 1.
    const float ppu = 360.f / std::tan(glm::radians(30.f));
    struct Case {
        float radius, distance;
        bool coarse;
    } cases[] = {
        {0.14f, 2, false},                          // a head at arm's length: 44 pixels of radius
        {0.14f, 3.5f, false}, {0.14f, 3.7f, true},  // either side of 24 pixels
        {0.14f, 40, true},    {2, 40, false},       // a big dome far off is still big
        {0.14f, 0, false},  // at the eye (or a broken distance): the full mesh
    };
    for (const auto& c : cases)
        EXPECT_EQ(coarseLooksTheSame(c.radius, c.distance, ppu), c.coarse)
            << c.radius << " at " << c.distance;
}

}  // namespace
}  // namespace heist::test
