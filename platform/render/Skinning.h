#pragma once
// Skinning: poses a skinned model part by the objects standing for its joints.
//
// The joints are found below the object that draws the model, by the joint nodes' paths in the
// file ("Hips/Torso/ArmL"; ModelSkeleton makes these objects). Each joint's matrix takes a vertex
// from the bind space to the drawing object's own space: inverse(object) * joint * inverseBind.
// A joint with no object stands where the file rests it, relative to the drawing object, so a
// model without a skeleton draws in its rest pose.
#include <vector>

#include "platform/render/ModelData.h"

namespace heist {

class SceneObject;

/// Fills `out` with one matrix per joint of `model.skins[skin]`.
void poseJoints(const ModelData& model, int skin, const SceneObject& drawer,
                std::vector<Mat4>& out);

/// The same from the file's rest pose alone.
void restJoints(const ModelData& model, int skin, std::vector<Mat4>& out);

/// The part's vertices moved by the joint matrices: positions, normals and tangents blended by
/// the weights (normals and tangents made unit again). `out` gets one vertex per vertex of the
/// part's mesh; a rigid part is copied as it is.
void skinVertices(const ModelPart& part, const std::vector<Mat4>& joints,
                  std::vector<MeshVertex>& out);

}  // namespace heist
