#pragma once
// SurfaceMaterial: what a collider's surface is made of, for whatever reacts to the ground or a
// wall (footsteps, later impacts). Put it on the object of a collider or on any parent: a
// building's root marks all its floors at once, and a child can say otherwise for itself.
// An object with no SurfaceMaterial on itself or above is concrete.
//
// Scene-file field: surface (concrete, asphalt, tile, wood, metal, grass; concrete).
//
//   Surface s = surfaceOf(groundHit);            // a ray cast down from the feet
//   footsteps.pick(surfaceName(s), lastStep);    // platform/audio/Footsteps.h
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/physics/PhysicsTypes.h"

namespace heist {

enum class Surface { Concrete, Asphalt, Tile, Wood, Metal, Grass };

template <>
struct EnumNames<Surface> {
    static const std::vector<std::pair<std::string_view, Surface>>& names();
};

/// The name scene files and the footstep file use ("concrete", ...).
std::string_view surfaceName(Surface s);

class SurfaceMaterial : public ScriptComponent {
public:
    Surface surface = Surface::Concrete;
    static void reflect(TypeBuilder<SurfaceMaterial>& t);
};

/// The surface of an object: the SurfaceMaterial on it or its nearest parent that has a running
/// one; concrete when none does or `object` is null.
Surface surfaceOf(const SceneObject* object);
/// The surface of what a ray or sphere cast hit (its collider's object).
Surface surfaceOf(const RaycastHit& hit);

}  // namespace heist
