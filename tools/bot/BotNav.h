#pragma once
// BotNav: routes over the scene's navigation mesh for the bot. The mesh service answers
// shortest paths; the bot needs more than that - closed doors the mesh was built without, and
// places it would rather not walk through (a camera's view, a guard's line of sight) - so it
// searches the mesh's polygon graph itself, weighing every step with a cost field, and pulls
// the corridor it found tight with the library's straight-path query. It only reads the mesh.
//
// Positions are world units on the mesh (feet level).
#include <limits>
#include <set>
#include <vector>

#include "platform/core/Math.h"

namespace heist {

class Engine;
class NavMeshService;

/// What walking costs where: a factor on the distance (1 for open ground, more in danger) or
/// infinity where the bot cannot or must not pass.
class BotCostField {
public:
    virtual ~BotCostField() = default;
    static constexpr float kBlocked = std::numeric_limits<float>::infinity();
    /// The factor for walking the segment from `a` to `b`.
    [[nodiscard]] virtual float factor(const Vec3& a, const Vec3& b) const = 0;
};

struct BotRoute {
    std::vector<Vec3> points;  ///< corners from the start to the end, both included
    bool complete = false;     ///< false: it ends at the reachable point nearest the goal
    float length = 0;          ///< world units along the points
    float cost = 0;            ///< length weighed by the cost field
};

class BotNav {
public:
    explicit BotNav(Engine& engine) : engine_(engine) {}

    [[nodiscard]] bool ready() const;
    /// The nearest point of the mesh within `reach` (horizontally; twice that vertically).
    [[nodiscard]] bool snap(const Vec3& p, Vec3& out, float reach = 2.f) const;
    /// The cheapest route from `from` to `to`; `cost` may be null (distance only).
    [[nodiscard]] BotRoute route(const Vec3& from, const Vec3& to, const BotCostField* cost) const;

private:
    NavMeshService* service() const;
    Engine& engine_;
};

/// The ground-plane part of a position or direction (x, z).
[[nodiscard]] inline Vec2 flatXZ(const Vec3& v) {
    return {v.x, v.z};
}

/// Length of a polyline, world units.
[[nodiscard]] float pathLength(const std::vector<Vec3>& points);

}  // namespace heist
