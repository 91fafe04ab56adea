/*
 * Adds the collider, rigid body and surface material types to the one global TypeRegistry, each
 * under a text name.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/core/Registry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/SurfaceMaterial.h"

namespace heist {

void registerPhysicsComponents() {
    auto& r = TypeRegistry::global();
    // Each name is a literal separate from the C++ type, so renaming a class leaves its registered
    // name unchanged.
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<RigidBody>("RigidBody");
    r.add<SurfaceMaterial>("SurfaceMaterial");
}

}  // namespace heist
