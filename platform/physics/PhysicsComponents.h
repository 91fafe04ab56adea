#pragma once
// Registers the physics component types for scene files: BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider, RigidBody, SurfaceMaterial. Call once at start-up (repeat calls
// are harmless).
namespace heist {

void registerPhysicsComponents();

}  // namespace heist
