/*
 * Maps surfaces to their names and finds the surface of an object or ray hit by searching up the
 * parent chain.
 */
#include "platform/physics/SurfaceMaterial.h"

#include "platform/core/SceneObject.h"

namespace heist {

const std::vector<std::pair<std::string_view, Surface>>& EnumNames<Surface>::names() {
    static const std::vector<std::pair<std::string_view, Surface>> n = {
        {"concrete", Surface::Concrete}, {"asphalt", Surface::Asphalt}, {"tile", Surface::Tile},
        {"wood", Surface::Wood},         {"metal", Surface::Metal},     {"grass", Surface::Grass}};
    return n;
}

std::string_view surfaceName(Surface s) {
    for (const auto& [name, value] : EnumNames<Surface>::names())
        if (value == s) return name;
    // Reached only for a value missing from the table, such as one cast from an out-of-range
    // integer.
    return "concrete";
}

void SurfaceMaterial::reflect(TypeBuilder<SurfaceMaterial>& t) {
    t.field("surface", &SurfaceMaterial::surface);
}

Surface surfaceOf(const SceneObject* object) {
    // A material that is not running does not stop the search: with a disabled wood on the child
    // and a running metal on its parent, the result is metal.
    for (const SceneObject* o = object; o; o = o->parent())
        for (const SurfaceMaterial* m : o->getComponents<SurfaceMaterial>())
            if (m->running()) return m->surface;
    return Surface::Concrete;
}

Surface surfaceOf(const RaycastHit& hit) {
    return surfaceOf(hit.object);
}

}  // namespace heist
