#include "platform/render/PrimitiveDetail.h"

#include <cmath>

namespace heist {

namespace {

// Around the axis, and from pole to pole of a sphere: 12 facets deviate from the true circle
// by 3.4 % of the radius, under a pixel up to the size coarseLooksTheSame() allows.
constexpr int kSlices = 12;
constexpr int kStacks = 8;
constexpr float kMaxPixels = 24;

}  // namespace

bool hasCoarseMesh(PrimitiveShape shape) {
    return shape == PrimitiveShape::Sphere || shape == PrimitiveShape::Capsule ||
           shape == PrimitiveShape::Cylinder;
}

MeshData makeCoarsePrimitive(PrimitiveShape shape) {
    return makePrimitive(shape, kSlices, kStacks);
}

bool coarseLooksTheSame(float radius, float distance, float pixelsPerUnit) {
    if (!(distance > 0)) return false;
    return radius * pixelsPerUnit < kMaxPixels * distance;
}

}  // namespace heist
