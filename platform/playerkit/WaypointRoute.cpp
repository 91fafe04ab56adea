/*
 * Holds a patrol path that tolerates holes: lookups answer null or -1 instead of failing, and
 * drawing skips what is gone.
 */
#include "platform/playerkit/WaypointRoute.h"

#include "platform/core/Codecs.h"
#include "platform/render/DebugDraw.h"

namespace heist {

SceneObject* WaypointRoute::at(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return waypoints[static_cast<std::size_t>(index)].get();
}

// Null is refused first, otherwise it would match an unset entry. If a waypoint is listed twice,
// the first index is returned.
int WaypointRoute::indexOf(const SceneObject* waypoint) const {
    if (!waypoint) return -1;
    for (int i = 0; i < count(); ++i)
        if (waypoints[static_cast<std::size_t>(i)].get() == waypoint) return i;
    return -1;
}

void WaypointRoute::onCreate() {
    // A route laid out as children needs no list in the scene file.
    if (!waypoints.empty()) return;
    // Taken once at creation, so children added later do not join the route.
    for (const auto& c : object().children()) waypoints.emplace_back(c.get());
}

void WaypointRoute::onDrawDebug() {
    if (!drawRoute) return;
    const Color magenta{1, 0, 1, 1};
    SceneObject* prev = nullptr;
    for (const auto& w : waypoints) {
        SceneObject* o = w.get();
        if (!o) continue;
        DebugDraw::sphere(o->position(), 0.3f, magenta);
        // With entry 1 unset, the line runs from 0 straight to 2. The last waypoint is not joined
        // back to the first.
        if (prev) DebugDraw::line(prev->position(), o->position(), magenta);
        prev = o;
    }
}

void WaypointRoute::reflect(TypeBuilder<WaypointRoute>& t) {
    t.field("waypoints", &WaypointRoute::waypoints).field("drawRoute", &WaypointRoute::drawRoute);
}

}  // namespace heist
