#pragma once
// CPU-side triangle meshes: the primitive shapes and the parts of loaded models, ready to be
// uploaded by a renderer. Counter-clockwise front faces, unit normals.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"

namespace heist {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    /// Direction of growing u on the surface (unit, at right angles to the normal); w = +1 or
    /// -1 says which way v runs (bitangent = w * cross(normal, tangent)). Normal maps need it.
    Vec4 tangent{1, 0, 0, 1};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  ///< three per triangle
    /// Radius of a sphere around the origin that holds every vertex (culling).
    float boundingRadius() const;
};

/// The mesh of a primitive shape (sizes as documented in MeshRenderer.h), tangents included.
/// Round shapes have `slices` facets round their axis (at least 3) and a sphere `stacks` from
/// pole to pole (at least 2; a capsule half of them in each cap).
MeshData makePrimitive(PrimitiveShape shape, int slices = 24, int stacks = 16);
/// Works out every vertex's tangent from its triangles' texture coordinates (vertices whose
/// triangles have no usable coordinates get any direction at right angles to the normal).
void computeTangents(MeshData& mesh);
/// A wire unit circle in the plane spanned by two axes, `segments` line pieces (debug spheres).
std::vector<Vec3> unitCircle(int segments, int axisA, int axisB);

}  // namespace heist
