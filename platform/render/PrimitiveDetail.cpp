#include "platform/render/PrimitiveDetail.h"

#include <cmath>

namespace heist {

namespace {

constexpr float kPi = 3.14159265358979f;
// Around the axis, and from pole to pole of a sphere: 12 facets deviate from the true circle
// by 3.4 % of the radius, under a pixel up to the size coarseLooksTheSame() allows.
constexpr int kSlices = 12;
constexpr int kStacks = 8;
constexpr float kMaxPixels = 24;

struct Ring {
    float y, r, ny, nr, v;  // height, radius, normal's y and radial parts, texture v
};

void lathe(MeshData& m, const std::vector<Ring>& rings) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Ring& ring : rings)
        for (int s = 0; s <= kSlices; ++s) {
            float u = static_cast<float>(s) / kSlices;
            float a = u * 2 * kPi;
            float c = std::cos(a), sn = std::sin(a);
            Vec3 n = glm::normalize(Vec3(ring.nr * sn, ring.ny, ring.nr * c));
            m.vertices.push_back({{ring.r * sn, ring.y, ring.r * c}, n, {u, ring.v}});
        }
    const auto row = static_cast<std::uint32_t>(kSlices + 1);
    for (std::uint32_t i = 0; i + 1 < rings.size(); ++i)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(kSlices); ++s) {
            std::uint32_t a = base + i * row + s, b = a + 1, c = a + row, d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
}

void disc(MeshData& m, float y, float r, bool upward) {
    auto center = static_cast<std::uint32_t>(m.vertices.size());
    Vec3 n{0, upward ? 1.f : -1.f, 0};
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= kSlices; ++s) {
        float a = static_cast<float>(s) / kSlices * 2 * kPi;
        float c = std::cos(a), sn = std::sin(a);
        m.vertices.push_back({{r * sn, y, r * c}, n, {0.5f + 0.5f * sn, 0.5f + 0.5f * c}});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(kSlices); ++s) {
        std::uint32_t a = center + 1 + s, b = a + 1;
        if (upward)
            m.indices.insert(m.indices.end(), {center, a, b});
        else
            m.indices.insert(m.indices.end(), {center, b, a});
    }
}

/// From `phi0` to `phi1` (radians from the equator) round a centre at height `y`, radius 0.5.
void arc(std::vector<Ring>& rings, float y, float phi0, float phi1, int stacks, float v0,
         float v1) {
    for (int i = 0; i <= stacks; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(stacks);
        float phi = phi0 + (phi1 - phi0) * t;
        rings.push_back({y + 0.5f * std::sin(phi), 0.5f * std::cos(phi), std::sin(phi),
                         std::cos(phi), v0 + (v1 - v0) * t});
    }
}

}  // namespace

bool hasCoarseMesh(PrimitiveShape shape) {
    return shape == PrimitiveShape::Sphere || shape == PrimitiveShape::Capsule ||
           shape == PrimitiveShape::Cylinder;
}

MeshData makeCoarsePrimitive(PrimitiveShape shape) {
    if (!hasCoarseMesh(shape)) return makePrimitive(shape);
    MeshData m;
    std::vector<Ring> rings;
    switch (shape) {
        case PrimitiveShape::Sphere:
            arc(rings, 0, -kPi / 2, kPi / 2, kStacks, 0, 1);
            lathe(m, rings);
            break;
        case PrimitiveShape::Capsule:
            arc(rings, -0.5f, -kPi / 2, 0, kStacks / 2, 0, 0.25f);
            arc(rings, 0.5f, 0, kPi / 2, kStacks / 2, 0.75f, 1);
            lathe(m, rings);
            break;
        default:  // the cylinder
            lathe(m, {{-1, 0.5f, 0, 1, 0}, {1, 0.5f, 0, 1, 1}});
            disc(m, 1, 0.5f, true);
            disc(m, -1, 0.5f, false);
            break;
    }
    computeTangents(m);
    return m;
}

bool coarseLooksTheSame(float radius, float distance, float pixelsPerUnit) {
    if (!(distance > 0)) return false;
    return radius * pixelsPerUnit < kMaxPixels * distance;
}

}  // namespace heist
