/*
 * Builds one matrix per joint, from the file's rest pose or from scene objects, and blends a
 * part's vertices with them on the CPU. poseJoints or restJoints runs first and fills the list
 * that skinVertices then indexes by each vertex's joint numbers. A skin index out of range leaves
 * the list empty, and skinVertices answers an empty list with a plain copy.
 */
#include "platform/render/Skinning.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"

namespace heist {

namespace {

Mat4 restLocal(const ModelNode& n) {
    return glm::scale(glm::translate(Mat4(1.f), n.position) * glm::mat4_cast(n.rotation), n.scale);
}

/// The node's rest transform from the file's root.
Mat4 restGlobal(const ModelData& model, int node) {
    // Walks up from the node, putting each parent on the left; the 64-step limit ends the loop
    // even if the parent links form a circle.
    Mat4 m(1.f);
    for (int k = node, depth = 0; k >= 0 && k < static_cast<int>(model.nodes.size()) && depth < 64;
         k = model.nodes[static_cast<std::size_t>(k)].parent, ++depth)
        m = restLocal(model.nodes[static_cast<std::size_t>(k)]) * m;
    return m;
}

}  // namespace

void restJoints(const ModelData& model, int skin, std::vector<Mat4>& out) {
    out.clear();
    if (skin < 0 || skin >= static_cast<int>(model.skins.size())) return;
    const ModelSkin& s = model.skins[static_cast<std::size_t>(skin)];
    out.reserve(s.joints.size());
    // inverseBind is read at the same index, so it needs an entry for each joint.
    for (std::size_t j = 0; j < s.joints.size(); ++j)
        out.push_back(restGlobal(model, s.joints[j]) * s.inverseBind[j]);
}

void poseJoints(const ModelData& model, int skin, const SceneObject& drawer,
                std::vector<Mat4>& out) {
    out.clear();
    if (skin < 0 || skin >= static_cast<int>(model.skins.size())) return;
    const ModelSkin& s = model.skins[static_cast<std::size_t>(skin)];
    const Mat4 toDrawer = glm::inverse(drawer.localToWorld());
    out.reserve(s.joints.size());
    for (std::size_t j = 0; j < s.joints.size(); ++j) {
        const SceneObject* o =
            drawer.find(j < s.jointPaths.size() ? s.jointPaths[j] : model.nodePath(s.joints[j]));
        // Only a joint without its object needs the file's rest pose worked out.
        out.push_back((o ? toDrawer * o->localToWorld() : restGlobal(model, s.joints[j])) *
                      s.inverseBind[j]);
    }
}

void skinVertices(const ModelPart& part, const std::vector<Mat4>& joints,
                  std::vector<MeshVertex>& out) {
    const auto& in = part.mesh.vertices;
    out.resize(in.size());
    if (part.skin < 0 || part.weights.size() != in.size() || joints.empty()) {
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    for (std::size_t i = 0; i < in.size(); ++i) {
        const SkinWeights& w = part.weights[i];
        // Starts at zero and is not rescaled, so the weights must add up to 1: 0.75 and 0.25 give
        // three parts of one joint and one of the other.
        Mat4 m(0.f);
        for (int c = 0; c < 4; ++c) {
            float k = w.weights[c];
            std::size_t j = w.joints[static_cast<std::size_t>(c)];
            if (k > 0 && j < joints.size()) m += joints[j] * k;
        }
        const MeshVertex& v = in[i];
        MeshVertex& o = out[i];
        o.uv = v.uv;
        o.position = Vec3(m * Vec4(v.position, 1));
        // Joints turn and move; blended ones may shear a little, which renormalising absorbs.
        glm::mat3 r(m);
        Vec3 n = r * v.normal;
        // A collapsed matrix gives a normal with no length to divide by; the unposed one is kept
        // then.
        o.normal = glm::dot(n, n) > 1e-12f ? glm::normalize(n) : v.normal;
        Vec3 t = r * Vec3(v.tangent);
        o.tangent = glm::dot(t, t) > 1e-12f ? Vec4(glm::normalize(t), v.tangent.w) : v.tangent;
    }
}

}  // namespace heist
