/*
 * Steers the driven car along a route to a goal volume, one tick per frame. The first tick finds
 * the car and plans the route, which is then kept, so one BotCar serves one goal. Each later tick
 * first checks for arrival, then for a reversal under way, and only then steers: lookAhead moves
 * progress_ along the route and returns the point to aim at, and the angle to that point sets
 * steering and speed. A car that gets no speed from its throttle starts a timed reversal.
 */
#include "tools/bot/BotCar.h"

#include <algorithm>
#include <cmath>

#include "platform/carkit/CarController.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "tools/bot/BotControls.h"
#include "tools/bot/BotMap.h"

namespace heist {

namespace {

constexpr const char* kThrottle = "Vertical";
constexpr const char* kSteer = "Horizontal";
constexpr const char* kHandbrake = "Jump";

/// Closest point to `p` on the segment a-b (x, z), as the share along it.
float along(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    return l2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / l2, 0.f, 1.f) : 0.f;
}

}  // namespace

CarController* BotCar::findCar() const {
    // The car the player drives carries his tag.
    for (SceneObject* o : engine_.findAllWithTag("Player"))
        if (auto* c = o->getComponent<CarController>(); c && c->driven) return c;
    return nullptr;
}

Vec3 BotCar::lookAhead(const Vec3& from, float ahead) {
    const auto& pts = route_.points;
    if (pts.size() < 2) return pts.empty() ? from : pts.back();
    // The leg the car is on: the nearest one from where it was, never going back.
    float best = 1e30f;
    std::size_t leg = progress_;
    // Looks at four legs at most, starting with the current one, so a stretch that passes close by
    // much later in the route can't pull the car ahead to it. On a tie the earlier leg stays.
    for (std::size_t i = progress_; i + 1 < pts.size() && i < progress_ + 4; ++i) {
        const float t = along(flatXZ(from), flatXZ(pts[i]), flatXZ(pts[i + 1]));
        const Vec2 q = glm::mix(flatXZ(pts[i]), flatXZ(pts[i + 1]), t);
        const float d = glm::length(q - flatXZ(from));
        if (d < best) {
            best = d;
            leg = i;
        }
    }
    progress_ = leg;
    const float t = along(flatXZ(from), flatXZ(pts[leg]), flatXZ(pts[leg + 1]));
    Vec3 at = glm::mix(pts[leg], pts[leg + 1], t);
    float left = ahead;
    for (std::size_t i = leg; i + 1 < pts.size(); ++i) {
        const Vec3 next = pts[i + 1];
        const float seg = glm::distance(at, next);
        if (seg >= left) return at + (next - at) * (left / std::max(seg, 1e-4f));
        left -= seg;
        at = next;
    }
    return pts.back();
}

BotCar::Status BotCar::tick(BotControls& c, SceneObject& goal) {
    const double now = engine_.time().gameTime;
    if (!car_) car_ = Ref<CarController>(findCar());
    CarController* car = car_.get();
    if (!car || !car->driven) {
        failure_ = "not at the wheel of a car";
        return Status::Failed;
    }
    SceneObject& body = car->object();
    const Vec3 pos = body.position();
    BotBox box;
    Vec3 target = goal.position();
    if (colliderBounds(goal, box, true)) target = box.centre();
    if (!planned_) {
        Vec3 from = pos, to = target;
        (void)nav_.snap(pos, from, 3.f);
        (void)nav_.snap(target, to, 3.f);
        route_ = nav_.route(from, to, nullptr);
        if (route_.points.empty()) {
            failure_ = "no route for the car";
            return Status::Failed;
        }
        // The snapped end can lie off the goal, so the real target closes the route. It also gives
        // a one-point route the second point that lookAhead needs to form a leg.
        route_.points.push_back(target);
        planned_ = true;
        progress_ = 0;
    }
    const float speed = car->forwardSpeed();
    const bool inside = colliderBounds(goal, box, true) && box.contains(pos, -0.3f);
    if (inside) {
        // In the bay: brake to a stand and hold it.
        c.axis(kSteer, 0);
        // Throttle -1 brakes only while the car rolls forward; kept on at a stand it would drive
        // the car backwards, so below 0.5 the handbrake does the rest.
        c.axis(kThrottle, speed > 0.5f ? -1.f : 0.f);
        c.hold(kHandbrake, true);
        return std::abs(speed) < 0.3f ? Status::Arrived : Status::Driving;
    }
    c.hold(kHandbrake, false);

    Vec3 f3 = body.forward();
    Vec2 fwd = glm::normalize(flatXZ(f3) + Vec2(1e-7f, 0));
    const Vec3 r3 = glm::cross(f3, Vec3(0, 1, 0));  // the driver's right
    Vec2 right = glm::normalize(flatXZ(r3) + Vec2(1e-7f, 0));

    if (now < reverseUntil_) {
        c.axis(kThrottle, -1);
        c.axis(kSteer, reverseSteer_);
        return Status::Driving;
    }

    const float toGoal = glm::length(flatXZ(target) - flatXZ(pos));
    // The aim point moves out with speed: 4 units ahead at a stand, 8.5 at speed 11.
    const float ahead = std::clamp(3.f + std::abs(speed) * 0.5f, 4.f, 10.f);
    const Vec3 aim = lookAhead(pos, ahead);
    const Vec2 d = flatXZ(aim) - flatXZ(pos);
    const float angle = std::atan2(glm::dot(d, right), glm::dot(d, fwd));
    c.axis(kSteer, std::clamp(angle / 0.45f, -1.f, 1.f));

    // Slow for what is coming: the bend further on, and the goal.
    const Vec3 far = lookAhead(pos, ahead + 10.f);
    const Vec2 df = flatXZ(far) - flatXZ(pos);
    const float bend = std::abs(std::atan2(glm::dot(df, right), glm::dot(df, fwd)));
    // With the default speeds a straight road gives 11, a bend of 0.6 radians 7.5, and 1.2 or more
    // gives 4.
    float want = cruiseSpeed - (cruiseSpeed - bendSpeed) * std::clamp(bend / 1.2f, 0.f, 1.f);
    // Caps the speed near the goal: 6 at 10 units away, and never below 1.5, so the car still
    // creeps into the volume instead of stopping short of it.
    want = std::min(want, 1.5f + toGoal * 0.45f);
    if (std::abs(angle) > 1.2f) want = std::min(want, bendSpeed * 0.6f);
    // The added 0.15 keeps some throttle on at the wanted speed; braking starts once the car is
    // about 0.43 too fast.
    const float throttle = std::clamp((want - speed) * 0.35f + 0.15f, -1.f, 1.f);
    c.axis(kThrottle, throttle);

    // Up against something: back off, wheels turned the other way, and try again.
    if (throttle > 0.2f && std::abs(speed) < 0.4f) {
        if (slowSince_ < 0) slowSince_ = now;
        if (now - slowSince_ > 1.5) {
            // The count is not reset when the car gets free, so six reversals are allowed for the
            // whole drive and the seventh need for one fails it.
            if (++reversals_ > 6) {
                failure_ = "the car is stuck";
                return Status::Failed;
            }
            reverseUntil_ = now + 1.2;
            // In reverse, wheels turned away from the aim point swing the nose toward it.
            reverseSteer_ = angle > 0 ? -1.f : 1.f;
            slowSince_ = -1;
        }
    } else {
        slowSince_ = -1;
    }
    return Status::Driving;
}

}  // namespace heist
