#pragma once
// PrimitiveDetail: coarser meshes of the round primitive shapes, for where the full ones'
// facets could not be told apart - a sphere a few pixels across, or any round caster in a
// shadow map - at a quarter (spheres, capsules) or half (cylinders) of the triangles: the
// software rasteriser pays per triangle even when it covers no pixel. Same sizes, texture
// coordinates and facing as makePrimitive().
#include "platform/render/MeshData.h"

namespace heist {

/// Whether `shape` has a coarse mesh (the box and the plane are as coarse as they get).
bool hasCoarseMesh(PrimitiveShape shape);
/// The coarse mesh of a round shape, tangents included (makePrimitive() for the others).
MeshData makeCoarsePrimitive(PrimitiveShape shape);
/// True when a round primitive of world radius `radius` whose middle lies `distance` from the
/// eye looks the same coarse: it spans under about 24 pixels of radius, where `pixelsPerUnit`
/// is the pixels one world unit at distance 1 spans (half the target's height over the tangent
/// of half the vertical field of view).
bool coarseLooksTheSame(float radius, float distance, float pixelsPerUnit);

}  // namespace heist
