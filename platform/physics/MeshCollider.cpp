/*
 * Holds a triangle mesh either as a shared object or as scene-file lists, which mesh() turns into
 * a shared object on first use and keeps for later calls.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Codecs.h"

namespace heist {

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
    t.base<Collider>()
        .field("vertices", &MeshCollider::vertices_)
        .field("triangles", &MeshCollider::triangles_);
}

void MeshCollider::setMesh(std::shared_ptr<const TriangleMesh> mesh) {
    mesh_ = std::move(mesh);
    // Emptied so that the lists cannot describe a mesh other than the current one; after a null
    // mesh is set, mesh() builds an empty one from them.
    vertices_.clear();
    triangles_.clear();
    shapeChanged();
}

const std::shared_ptr<const TriangleMesh>& MeshCollider::mesh() const {
    if (!mesh_) {
        auto m = std::make_shared<TriangleMesh>();
        m->vertices = vertices_;
        m->indices.reserve(triangles_.size());
        // A negative index becomes out of range and is reported when the collider registers.
        for (int i : triangles_) m->indices.push_back(static_cast<std::uint32_t>(i));
        mesh_ = std::move(m);
    }
    return mesh_;
}

ShapeSpec MeshCollider::shapeSpec() const {
    ShapeSpec s;
    s.type = ShapeType::Mesh;
    s.mesh = mesh();
    s.center = center_;
    return s;
}

}  // namespace heist
