#pragma once
// BotWalk: walks the player along a route through the move and look axes, as a player holding
// forward and steering with the mouse would: the view turns toward the next corner, the feet
// walk toward it (strafing while the view catches up), the run button is held on long open
// stretches. When the body stops getting anywhere it tries to get free - a jump, a step to
// the side - and then reports that it is stuck, so the caller can route around the spot.
//
// Times are game seconds; distances world units.
#include <vector>

#include "platform/core/Math.h"
#include "tools/bot/BotNav.h"

namespace heist {

class BotBody;
class BotControls;

class BotWalk {
public:
    enum class Status { Walking, Arrived, Stuck };

    /// How close to a corner counts as there (the last one: `arriveRadius`).
    float cornerRadius = 0.35f;
    /// Run on straight stretches longer than this.
    float runDistance = 6;
    bool mayRun = true;
    /// Walk crouched (slower, harder to notice).
    bool crouch = false;

    void start(BotRoute route, float arriveRadius);
    void clear() { route_.points.clear(); }
    [[nodiscard]] bool active() const { return !route_.points.empty(); }
    const BotRoute& route() const { return route_; }
    /// The corner walked toward now.
    [[nodiscard]] Vec3 target() const;
    /// Where the body was when it got stuck.
    [[nodiscard]] Vec3 stuckAt() const { return stuckAt_; }
    /// The way it was going then (x, z).
    [[nodiscard]] Vec2 stuckHeading() const { return stuckHeading_; }

    /// The point `distance` further along the route than the corner walked toward's leg,
    /// measured from `from`.
    [[nodiscard]] Vec3 ahead(const Vec3& from, float distance) const;
    /// The body stands still on purpose (waiting for a guard to look away): no getting unstuck.
    void pause(double now);

    /// One frame: sets the axes for the walk. `now` is game time.
    Status tick(const BotBody& body, BotControls& c, double now);

private:
    BotRoute route_;
    std::size_t next_ = 1;
    float arrive_ = 0.4f;
    // Getting unstuck.
    Vec3 checkPos_{0};
    double checkTime_ = -1;
    int tries_ = 0;
    double sidestepUntil_ = -1;
    Vec2 sidestep_{0};
    Vec3 stuckAt_{0};
    Vec2 stuckHeading_{0};
};

}  // namespace heist
