/*
 * Builds the triangle meshes of the primitive shapes and works out tangents. makePrimitive limits
 * the detail counts, picks a builder and ends with computeTangents, which needs positions,
 * normals, texture coordinates and indices already in place. Flat faces come from addQuad, round
 * walls from lathe, which joins a list of rings, and disc closes a cylinder's ends. These helpers
 * append to the mesh and number their triangles from the vertex count they find, so several can
 * add to one mesh.
 */
#include "platform/render/MeshData.h"

#include <algorithm>
#include <cmath>

namespace heist {

namespace {
constexpr float kPi = 3.14159265358979f;

// `right` and `up` are half edges, so the quad is twice as long each way. They must not be zero or
// parallel, or the cross product has no direction to normalize.
void addQuad(MeshData& m, Vec3 center, Vec3 right, Vec3 up) {
    // right x up is the outward normal, so (0,1,2) (0,2,3) is counter-clockwise seen from outside.
    Vec3 n = glm::normalize(glm::cross(right, up));
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({center - right - up, n, {0, 0}});
    m.vertices.push_back({center + right - up, n, {1, 0}});
    m.vertices.push_back({center + right + up, n, {1, 1}});
    m.vertices.push_back({center - right + up, n, {0, 1}});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// Faces share no vertices (24 in all), which keeps the normals hard at the edges. For +x, (0,0,-h)
// x (0,h,0) = (h*h,0,0), so the normal points out.
MeshData box() {
    MeshData m;
    const float h = 0.5f;
    addQuad(m, {h, 0, 0}, {0, 0, -h}, {0, h, 0});
    addQuad(m, {-h, 0, 0}, {0, 0, h}, {0, h, 0});
    addQuad(m, {0, h, 0}, {h, 0, 0}, {0, 0, -h});
    addQuad(m, {0, -h, 0}, {h, 0, 0}, {0, 0, h});
    addQuad(m, {0, 0, h}, {h, 0, 0}, {0, h, 0});
    addQuad(m, {0, 0, -h}, {-h, 0, 0}, {0, h, 0});
    return m;
}

MeshData plane() {
    MeshData m;
    addQuad(m, {0, 0, 0}, {5, 0, 0}, {0, 0, -5});
    return m;
}

/// Rings of a surface of revolution about y: each ring is (y, radius, normal y, normal radial,
/// v). Consecutive rings are joined by quads.
struct Ring {
    float y, r, ny, nr, v;
};

// Each ring gets slices + 1 vertices: the last sits where the first does but has u = 1 instead of
// 0, so the picture does not run backwards across the closing facet.
void lathe(MeshData& m, const std::vector<Ring>& rings, int slices) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Ring& ring : rings)
        for (int s = 0; s <= slices; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(slices);
            float a = u * 2 * kPi;
            float c = std::cos(a), sn = std::sin(a);
            Vec3 n = glm::normalize(Vec3(ring.nr * sn, ring.ny, ring.nr * c));
            m.vertices.push_back({{ring.r * sn, ring.y, ring.r * c}, n, {u, ring.v}});
        }
    auto row = static_cast<std::uint32_t>(slices + 1);
    for (std::uint32_t i = 0; i + 1 < rings.size(); ++i)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(slices); ++s) {
            // With 24 slices a row is 25 vertices, so in an empty mesh the first quad joins a = 0
            // and b = 1 to c = 25 and d = 26 on the next ring.
            std::uint32_t a = base + i * row + s, b = a + 1, c = a + row, d = c + 1;
            // Rings go bottom to top; angle grows from +z towards +x, so (a, b, d) faces out.
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
}

// The disc has its own rim vertices with a vertical normal, so the edge against a lathed wall
// stays sharp. Seen from above, a to b runs counter-clockwise; the downward disc swaps them to
// face the other way.
void disc(MeshData& m, float y, float r, bool upward, int slices) {
    auto center = static_cast<std::uint32_t>(m.vertices.size());
    Vec3 n{0, upward ? 1.f : -1.f, 0};
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= slices; ++s) {
        float a = static_cast<float>(s) / static_cast<float>(slices) * 2 * kPi;
        float c = std::cos(a), sn = std::sin(a);
        m.vertices.push_back({{r * sn, y, r * c}, n, {0.5f + 0.5f * sn, 0.5f + 0.5f * c}});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(slices); ++s) {
        std::uint32_t a = center + 1 + s, b = a + 1;
        if (upward)
            m.indices.insert(m.indices.end(), {center, a, b});
        else
            m.indices.insert(m.indices.end(), {center, b, a});
    }
}

// Adds stacks + 1 rings, both ends included. `stacks` must be at least 1, because t divides by it.
void hemisphereRings(std::vector<Ring>& rings, float centerY, float r, bool top, int stacks,
                     float v0, float v1) {
    for (int i = 0; i <= stacks; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(stacks);
        // Bottom cap goes from the pole (-90 deg) up to the equator; top from equator to pole.
        float phi = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
        rings.push_back({centerY + r * std::sin(phi), r * std::cos(phi), std::sin(phi),
                         std::cos(phi), v0 + (v1 - v0) * t});
    }
}

MeshData sphere(int slices, int stacks) {
    MeshData m;
    std::vector<Ring> rings;
    for (int i = 0; i <= stacks; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(stacks);
        float phi = -kPi / 2 + kPi * t;
        rings.push_back(
            {0.5f * std::sin(phi), 0.5f * std::cos(phi), std::sin(phi), std::cos(phi), t});
    }
    lathe(m, rings, slices);
    return m;
}

MeshData cylinder(int slices) {
    MeshData m;
    lathe(m, {{-1, 0.5f, 0, 1, 0}, {1, 0.5f, 0, 1, 1}}, slices);
    disc(m, 1, 0.5f, true, slices);
    disc(m, -1, 0.5f, false, slices);
    return m;
}

// Caps of radius 0.5 centred at y = -0.5 and 0.5 reach -1 and 1. The straight wall needs no rings
// of its own: lathe joins the two equator rings, where v goes from 0.25 to 0.75.
MeshData capsule(int slices, int stacks) {
    MeshData m;
    std::vector<Ring> rings;
    hemisphereRings(rings, -0.5f, 0.5f, false, stacks / 2, 0, 0.25f);
    hemisphereRings(rings, 0.5f, 0.5f, true, stacks / 2, 0.75f, 1);
    lathe(m, rings, slices);
    return m;
}
}  // namespace

float MeshData::boundingRadius() const {
    float r2 = 0;
    // Squared lengths are compared, so one square root at the end is enough; an empty mesh gives
    // 0.
    for (const auto& v : vertices) r2 = std::max(r2, glm::dot(v.position, v.position));
    return std::sqrt(r2);
}

MeshData makePrimitive(PrimitiveShape shape, int slices, int stacks) {
    // These minimums also keep the builders from dividing by zero: stacks / 2 in a capsule is then
    // at least 1.
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 2);
    MeshData m;
    switch (shape) {
        case PrimitiveShape::Box:
            m = box();
            break;
        case PrimitiveShape::Sphere:
            m = sphere(slices, stacks);
            break;
        case PrimitiveShape::Capsule:
            m = capsule(slices, stacks);
            break;
        case PrimitiveShape::Cylinder:
            m = cylinder(slices);
            break;
        case PrimitiveShape::Plane:
            m = plane();
            break;
    }
    computeTangents(m);
    return m;
}

namespace {
Vec3 anyPerpendicular(const Vec3& n) {
    // An axis almost parallel to n would leave next to nothing after the projection. Below 0.9 the
    // x axis keeps a length of at least about 0.43; otherwise y is far enough from n.
    Vec3 a = std::abs(n.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return glm::normalize(a - n * glm::dot(a, n));
}
}  // namespace

// Sums each triangle's u and v directions into its three corners, then makes each sum a unit
// vector at right angles to the vertex normal. Triangles with an index out of range are skipped.
void computeTangents(MeshData& mesh) {
    std::vector<Vec3> tan(mesh.vertices.size(), Vec3(0)), bit(mesh.vertices.size(), Vec3(0));
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        std::uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
        if (ia >= mesh.vertices.size() || ib >= mesh.vertices.size() || ic >= mesh.vertices.size())
            continue;
        const MeshVertex &a = mesh.vertices[ia], &b = mesh.vertices[ib], &c = mesh.vertices[ic];
        Vec3 e1 = b.position - a.position, e2 = c.position - a.position;
        Vec2 d1 = b.uv - a.uv, d2 = c.uv - a.uv;
        float det = d1.x * d2.y - d2.x * d1.y;
        // det is twice the triangle's signed area in texture space; near 0 the coordinates give no
        // direction and 1 / det would blow up.
        if (std::abs(det) < 1e-12f) continue;
        float r = 1.f / det;
        // For the plane's first triangle, d1 = (1,0), d2 = (1,1) and det = 1, so t = (10,0,0) and
        // bt = (0,0,-10).
        Vec3 t = (e1 * d2.y - e2 * d1.y) * r;
        Vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
        for (std::uint32_t k : {ia, ib, ic}) {
            tan[k] += t;
            bit[k] += bt;
        }
    }
    for (std::size_t k = 0; k < mesh.vertices.size(); ++k) {
        MeshVertex& v = mesh.vertices[k];
        Vec3 n = v.normal;
        // Gram-Schmidt: the tangent at right angles to the normal.
        Vec3 t = tan[k] - n * glm::dot(n, tan[k]);
        float len = glm::length(t);
        // Written as a negated test so that a NaN length also takes the fallback.
        if (!(len > 1e-8f)) {
            v.tangent = Vec4(anyPerpendicular(n), 1);
            continue;
        }
        t /= len;
        // The sign tells mirrored coordinates apart. On the plane, cross(n, t) is (0,0,-1), which
        // agrees with bt, so w = 1.
        float w = glm::dot(glm::cross(n, t), bit[k]) < 0 ? -1.f : 1.f;
        v.tangent = Vec4(t, w);
    }
}

// The first point is repeated at the end to close the line, so 4 segments give 5 points. The axes
// are 0 to 2 and must differ, or the sine overwrites the cosine.
std::vector<Vec3> unitCircle(int segments, int axisA, int axisB) {
    segments = std::max(segments, 3);
    std::vector<Vec3> out;
    out.reserve(static_cast<std::size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        float a = static_cast<float>(i) / static_cast<float>(segments) * 2 * kPi;
        Vec3 p{0, 0, 0};
        p[axisA] = std::cos(a);
        p[axisB] = std::sin(a);
        out.push_back(p);
    }
    return out;
}

}  // namespace heist
