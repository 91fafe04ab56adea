#pragma once
// WaypointRoute: an ordered list of waypoint objects that characters patrol. The list is
// `waypoints` as set in the scene; when that is left empty, the route's children in order.
// The debug view draws the route (magenta spheres and lines between consecutive waypoints).
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class WaypointRoute : public ScriptComponent {
public:
    /// The waypoints in order; entries may be unset (a route with a hole).
    std::vector<Ref<SceneObject>> waypoints;
    /// Draw the route in the debug view.
    bool drawRoute = true;

    /// Number of entries.
    [[nodiscard]] int count() const { return static_cast<int>(waypoints.size()); }
    /// The waypoint at 0-based `index`, or null when out of range, unset or destroyed.
    [[nodiscard]] SceneObject* at(int index) const;
    /// Index of `waypoint` in the route, or -1 when absent.
    [[nodiscard]] int indexOf(const SceneObject* waypoint) const;

    void onCreate() override;
    void onDrawDebug() override;
    static void reflect(TypeBuilder<WaypointRoute>& t);
};

}  // namespace heist
