#include "tools/bot/BotWalk.h"

#include <cmath>

#include "tools/bot/BotBody.h"
#include "tools/bot/BotControls.h"

namespace heist {

namespace {
constexpr const char* kRun = "Run";
constexpr const char* kJump = "Jump";
constexpr const char* kCrouch = "Crouch";
/// The body must cover this much every second it walks, or it counts as held up.
constexpr float kMinProgress = 0.5f;

}  // namespace

void BotWalk::start(BotRoute route, float arriveRadius) {
    route_ = std::move(route);
    next_ = route_.points.size() > 1 ? 1 : 0;
    arrive_ = arriveRadius;
    checkTime_ = -1;
    tries_ = 0;
    sidestepUntil_ = -1;
}

Vec3 BotWalk::target() const {
    if (route_.points.empty()) return Vec3(0);
    return route_.points[std::min(next_, route_.points.size() - 1)];
}

Vec3 BotWalk::ahead(const Vec3& from, float distance) const {
    if (route_.points.empty()) return from;
    Vec3 at = from;
    for (std::size_t i = std::min(next_, route_.points.size() - 1); i < route_.points.size(); ++i) {
        const Vec3 p = route_.points[i];
        const float d = glm::distance(at, p);
        if (d >= distance) return at + (p - at) * (distance / std::max(d, 1e-4f));
        distance -= d;
        at = p;
    }
    return at;
}

void BotWalk::pause(double now) {
    checkTime_ = now;
    tries_ = 0;
}

BotWalk::Status BotWalk::tick(const BotBody& body, BotControls& c, double now) {
    if (route_.points.empty()) return Status::Arrived;
    const Vec3 feet = body.feet();
    // Crouch when asked to, stand up otherwise (the crouch control toggles).
    if (body.crouched() != crouch) c.press(kCrouch);

    // Corners passed: close enough, or the next leg starts behind us.
    while (next_ < route_.points.size()) {
        const bool last = next_ + 1 == route_.points.size();
        const Vec2 to = flatXZ(route_.points[next_]) - flatXZ(feet);
        const float d = glm::length(to);
        if (d < (last ? arrive_ : cornerRadius) &&
            std::abs(route_.points[next_].y - feet.y) < 1.5f) {
            ++next_;
            continue;
        }
        break;
    }
    if (next_ >= route_.points.size()) {
        c.axis(BotBody::kMoveX, 0);
        c.axis(BotBody::kMoveY, 0);
        c.hold(kRun, false);
        return Status::Arrived;
    }
    const Vec3 corner = route_.points[next_];
    Vec2 dir = flatXZ(corner) - flatXZ(feet);
    const float dist = glm::length(dir);

    // Held up: no progress over a second of trying.
    if (checkTime_ < 0) {
        checkTime_ = now;
        checkPos_ = feet;
    } else if (now - checkTime_ >= 1.0) {
        const float moved = glm::length(flatXZ(feet) - flatXZ(checkPos_));
        checkTime_ = now;
        checkPos_ = feet;
        if (moved < kMinProgress * (body.crouched() ? 0.5f : 1.f)) {
            ++tries_;
            if (tries_ == 1) {
                c.press(kJump);  // a kerb or a step the feet did not take
            } else if (tries_ <= 3) {
                // A step to the side, first one way then the other.
                const Vec2 n = glm::normalize(dir + Vec2(1e-6f, 0));
                sidestep_ = (tries_ == 2 ? 1.f : -1.f) * Vec2(-n.y, n.x);
                sidestepUntil_ = now + 0.5;
            } else {
                stuckAt_ = feet;
                stuckHeading_ = glm::normalize(dir + Vec2(1e-6f, 0));
                c.axis(BotBody::kMoveX, 0);
                c.axis(BotBody::kMoveY, 0);
                return Status::Stuck;
            }
        } else {
            tries_ = 0;
        }
    }
    if (now < sidestepUntil_) dir = sidestep_ + dir * 0.3f;

    // Look where the feet go, level; walk toward the corner whatever the view does yet.
    const float wantYaw =
        BotBody::anglesToward(Vec3(feet.x, 0, feet.z), Vec3(corner.x, 0, corner.z)).y;
    body.turnTo(c, 4.f, wantYaw);
    const bool last = next_ + 1 == route_.points.size();
    // Ease off on the final approach so the body stops where it should.
    const float amount = last ? std::clamp(dist / 1.0f, 0.35f, 1.f) : 1.f;
    body.walk(c, dir, amount);
    // Run on a long straight leg when facing along it.
    const float facing = std::abs(BotBody::angleDiff(wantYaw, body.yaw()));
    c.hold(kRun, mayRun && !crouch && dist > runDistance && facing < 20.f);
    return Status::Walking;
}

}  // namespace heist
