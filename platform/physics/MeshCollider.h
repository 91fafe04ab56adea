#pragma once
// MeshCollider: a static triangle mesh in the object's local space. On an object with a
// dynamic RigidBody it does not join the body; it follows the object as a kinematic collider.
// Scene-file fields: isTrigger, center, vertices (list of [x, y, z]), triangles (list of
// vertex indices, three per triangle).
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"

namespace heist {

class MeshCollider : public Collider {
public:
    static void reflect(TypeBuilder<MeshCollider>& t);
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<const TriangleMesh> mesh) : mesh_(std::move(mesh)) {}
    /// Replaces the mesh (shared: many colliders may use one mesh).
    void setMesh(std::shared_ptr<const TriangleMesh> mesh);
    const std::shared_ptr<const TriangleMesh>& mesh() const;
    ShapeSpec shapeSpec() const override;

private:
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
    mutable std::shared_ptr<const TriangleMesh> mesh_;  // built from the fields on first use
};

}  // namespace heist
