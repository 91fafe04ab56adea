#include "platform/playerkit/PlayerWalker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/playerkit/KitMath.h"
#include "platform/playerkit/PlayerInput.h"
#include "platform/playerkit/PlayerMover.h"

namespace heist {

namespace {
constexpr float kEpsilon = 1e-5f;
const Vec3 kUp{0, 1, 0};

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}

Vec3 moveTowards(const Vec3& from, const Vec3& to, float maxStep) {
    Vec3 d = to - from;
    float len = glm::length(d);
    if (len <= maxStep || len < kEpsilon) return to;
    return from + d * (maxStep / len);
}
}  // namespace

PhysicsWorld* PlayerWalker::world() const {
    // Looked up once per step (step() refreshes it); other callers look it up themselves.
    return world_ ? world_ : engine().service<PhysicsWorld>();
}

ShapeSpec PlayerWalker::shapeFor(float height) const {
    ShapeSpec s;
    s.type = ShapeType::Capsule;
    s.radius = radius;
    s.height = std::max(height, 2 * radius);
    s.direction = 1;
    return s;
}

QueryIgnore PlayerWalker::ignoreSelf() const {
    if (ignore_.ids[0]) return ignore_;
    QueryIgnore ig;
    if (const CapsuleCollider* c = capsule.get()) ig.ids[0] = c->id();
    if (const Collider* l = leanCol.get()) ig.ids[1] = l->id();
    return ig;
}

float PlayerWalker::groundSpeed() const {
    return glm::length(flat(velocity));
}

bool PlayerWalker::walkable(const Vec3& normal) const {
    return normal.y >= std::cos(glm::radians(slopeLimit + 0.5f));
}

float PlayerWalker::sweep(const Vec3& from, const Vec3& motion, RaycastHit* hit) const {
    const float len = glm::length(motion);
    if (len < kEpsilon) return 0;
    PhysicsWorld* w = world();
    RaycastHit h;
    if (!w || !w->shapeCast(shapeFor(height_), from, identityQuat(), motion / len, len + skinWidth,
                            &h, collisionMask, QueryTriggers::Ignore, ignoreSelf())) {
        if (hit) *hit = RaycastHit{};
        return len;
    }
    if (hit) *hit = h;
    return std::clamp(h.distance - skinWidth, 0.f, len);
}

Vec3 PlayerWalker::slide(Vec3 pos, Vec3 motion) const {
    for (int i = 0; i < 4; ++i) {
        const float len = glm::length(motion);
        if (len < kEpsilon) break;
        const Vec3 dir = motion / len;
        RaycastHit hit;
        const float travel = sweep(pos, motion, &hit);
        pos += dir * travel;
        if (!hit.colliderId) break;
        // Whatever the body meets while moving along the ground counts as a wall: only the
        // step-up and step-down sweeps may change its height, so steep ground is never climbed.
        Vec3 n = flat(hit.normal);
        const float nl = glm::length(n);
        if (nl < kEpsilon) break;
        n /= nl;
        // Keep the skin's gap from the surface itself, not only along the motion, so that
        // sliding along a wall never ends touching it (a sweep from touching sees nothing).
        pos += n * skinWidth * (1 - std::fabs(glm::dot(dir, n)));
        motion = dir * (len - travel);
        motion -= n * glm::dot(motion, n);
        motion.y = 0;
    }
    return pos;
}

bool PlayerWalker::groundAt(const RaycastHit& hit, const Vec3& centre, float maxEdge) const {
    if (walkable(hit.normal)) return true;
    // The sweep reports the normal of the contact; on the edge of a step or a ledge that leans
    // toward the body's axis although the top beyond the edge is level. A short ray just past
    // the contact, away from the axis, reads the surface itself - for edges no higher than a
    // step above the feet (a taller block's edge must not carry the body up).
    if (hit.point.y > maxEdge) return false;
    PhysicsWorld* w = world();
    if (!w) return false;
    Vec3 out = flat(hit.point - centre);
    const float l = glm::length(out);
    out = l > kEpsilon ? out / l : Vec3(0);
    RaycastHit ray;
    const Vec3 from = hit.point + out * 0.03f + kUp * 0.05f;
    return w->raycast(from, -kUp, 0.1f, &ray, collisionMask, QueryTriggers::Ignore) &&
           walkable(ray.normal) && !ignoreSelf().contains(ray.colliderId);
}

void PlayerWalker::depenetrate(Vec3& pos) const {
    PhysicsWorld* w = world();
    if (!w) return;
    std::vector<ShapeContact> contacts;
    for (int i = 0; i < 3; ++i) {
        if (!w->shapeContacts(shapeFor(height_), pos, identityQuat(), contacts, 0, collisionMask,
                              QueryTriggers::Ignore, ignoreSelf()))
            return;
        bool moved = false;
        for (const ShapeContact& c : contacts)
            if (c.depth > 1e-3f) {
                pos += c.normal * (c.depth + skinWidth * 0.5f);
                moved = true;
            }
        if (!moved) return;
    }
}

bool PlayerWalker::roomFor(float height) const {
    PhysicsWorld* w = world();
    if (!w) return true;
    const Vec3 pos = object().position();
    const float bottom = pos.y - height_ / 2;
    ShapeSpec s = shapeFor(height - 2 * skinWidth);
    s.radius = std::max(radius - skinWidth, 0.01f);
    const Vec3 centre{pos.x, bottom + skinWidth + s.height / 2, pos.z};
    std::vector<ShapeContact> contacts;
    w->shapeContacts(s, centre, identityQuat(), contacts, 0, collisionMask, QueryTriggers::Ignore,
                     ignoreSelf());
    return contacts.empty();
}

bool PlayerWalker::SetCrouch(bool on) {
    if (on) {
        if (prone && !roomFor(crouchingHeight)) return false;
        crouched = true;
        prone = false;
        return true;
    }
    if (!roomFor(standingHeight)) return false;
    crouched = false;
    prone = false;
    return true;
}

bool PlayerWalker::SetProne(bool on) {
    if (on) {
        prone = true;
        crouched = false;
        return true;
    }
    if (!roomFor(standingHeight)) return false;
    prone = false;
    crouched = false;
    return true;
}

void PlayerWalker::Jump() {
    if (!grounded || prone) return;
    velocity.y = jumpSpeed;
    grounded = false;
    jumping = true;
    airborne_ = true;
    fallTop_ = object().position().y;
}

void PlayerWalker::teleport(const Vec3& position) {
    object().setPosition(position);
    velocity = Vec3(0);
    airborne_ = false;
    jumping = false;
    fallingDistance = 0;
    fallTop_ = position.y;
    lastLocal_ = object().localPosition();
}

void PlayerWalker::onEnable() {
    input_ = getComponent<PlayerInput>();
}

void PlayerWalker::onFirstFrame() {
    if (!capsule) capsule = Ref<CapsuleCollider>(getComponent<CapsuleCollider>());
    if (!leanCol && leanObj) leanCol = Ref<Collider>(leanObj->getComponent<Collider>());
    if (!mainObj) mainObj = Ref<SceneObject>(object().parent() ? object().parent() : &object());
    height_ = standingHeight;
    camHeight = standingCamHeight;
    if (CapsuleCollider* c = capsule.get()) {
        c->setRadius(radius);
        c->setHeight(height_);
        c->setCenter(Vec3(0));
    }
    lastLocal_ = object().localPosition();
    fallTop_ = object().position().y;
    placed_ = true;
}

void PlayerWalker::onPhysicsStep() {
    step(Time::fixedStep);
}

void PlayerWalker::applyStance(float dt) {
    const float want = prone ? proneHeight : crouched ? crouchingHeight : standingHeight;
    camHeight = prone ? proneCamHeight : crouched ? crouchingCamHeight : standingCamHeight;
    if (std::fabs(want - height_) < kEpsilon) return;
    float next = want > height_ ? std::min(want, height_ + stanceSpeed * dt)
                                : std::max(want, height_ - stanceSpeed * dt);
    Vec3 pos = object().position();
    const float grow = next - height_;
    if (grow > 0) {
        // Growing keeps the bottom on the ground and needs room above (something may have
        // moved in since the stance was chosen).
        const float room = sweep(pos, kUp * grow, nullptr);
        next = height_ + room;
        pos.y += room / 2;
    } else {
        pos.y += grow / 2;
    }
    height_ = next;
    object().setPosition(pos);
    if (CapsuleCollider* c = capsule.get()) c->setHeight(height_);
}

void PlayerWalker::updateLean(float dt, float in) {
    const float want = (grounded && !sprintActive && !prone) ? std::clamp(in, -1.f, 1.f) : 0.f;
    if (leanAmt < want)
        leanAmt = std::min(want, leanAmt + leanSpeed * dt);
    else
        leanAmt = std::max(want, leanAmt - leanSpeed * dt);
    float reach = leanAmt * leanDistance;
    PhysicsWorld* w = world();
    const Vec3 eye = object().position() + kUp * camHeight;
    if (w && std::fabs(reach) > kEpsilon) {
        const Vec3 side = viewRight(object()) * (reach > 0 ? 1.f : -1.f);
        RaycastHit hit;
        if (w->sphereCast(eye, 0.15f, side, std::fabs(reach), &hit, collisionMask,
                          QueryTriggers::Ignore) &&
            !ignoreSelf().contains(hit.colliderId))
            reach = (reach > 0 ? 1.f : -1.f) * std::max(0.f, hit.distance - 0.05f);
    }
    leanPos = reach;
    if (SceneObject* l = leanObj.get()) {
        const Vec3 at(-leanPos, camHeight, 0);
        if (l->localPosition() != at) l->setLocalPosition(at);  // a still collider costs nothing
    }
}

void PlayerWalker::land(float downSpeed) {
    const bool counts = jumping || fallingDistance >= landingMinFall;
    airborne_ = false;
    jumping = false;
    fallingDistance = 0;
    if (!counts) return;
    ++landings;
    landingSpeed = downSpeed;
    lastLandTime = static_cast<float>(engine().time().gameTime);
    onLand.invoke();
}

void PlayerWalker::step(float dt) {
    world_ = nullptr;
    world_ = engine().service<PhysicsWorld>();
    if (!(dt > 0) || !world_) return;
    ignore_ = QueryIgnore{};
    ignore_ = ignoreSelf();  // the body's own colliders, once per step
    SceneObject& me = object();
    if (!placed_) onFirstFrame();
    // Someone else put the player somewhere new: start over there, camera included.
    if (glm::distance(me.localPosition(), lastLocal_) > 1e-4f) {
        velocity = Vec3(0);
        airborne_ = false;
        jumping = false;
        fallingDistance = 0;
        fallTop_ = me.position().y;
        if (PlayerMover* mover = getComponent<PlayerMover>()) mover->stampCamera();
    }

    float ix = 0, iy = 0, lean = 0;
    bool jump = false, crouchPress = false, pronePress = false, sprint = false;
    if (PlayerInput* in = input_ ? input_ : getComponent<PlayerInput>()) {
        in->poll();
        ix = in->moveX;
        iy = in->moveY;
        lean = in->lean;
        sprint = in->sprintHold;
        jump = in->takeJump();
        crouchPress = in->takeCrouch();
        pronePress = in->takeProne();
    }
    inputX = ix;
    inputY = iy;
    if (pronePress) (void)SetProne(!prone);
    if (crouchPress) (void)(prone ? SetCrouch(true) : SetCrouch(!crouched));
    applyStance(dt);

    Vec3 pos = me.position();
    depenetrate(pos);
    const Vec3 start = pos;

    sprintActive = sprint && iy > 0.1f && !crouched && !prone && grounded;
    const float speed = prone          ? proneSpeed
                        : crouched     ? crouchSpeed
                        : sprintActive ? sprintSpeed
                                       : walkSpeed;
    Vec3 fwd = flat(me.forward());
    Vec3 right = flat(viewRight(me));
    if (glm::length(fwd) > kEpsilon) fwd = glm::normalize(fwd);
    if (glm::length(right) > kEpsilon) right = glm::normalize(right);
    const Vec3 wish = (right * ix + fwd * iy) * speed;
    const float accel = acceleration * (grounded ? 1.f : airControl);
    Vec3 h = moveTowards(flat(velocity), wish, accel * dt);
    velocity.x = h.x;
    velocity.z = h.z;

    if (jump) Jump();
    const bool wasGrounded = grounded;
    if (!grounded) velocity.y = std::max(velocity.y - gravity * dt, -maxFallSpeed);

    const Vec3 motion = flat(velocity) * dt;
    const float up = velocity.y > 0 ? velocity.y * dt : 0.f;
    const float fall = velocity.y < 0 ? -velocity.y * dt : 0.f;
    const bool stepping = wasGrounded && glm::length(motion) > kEpsilon;

    // 1. Up: the step height when walking, plus what a jump rises this step.
    const float lift = (stepping ? stepHeight : 0.f) + up;
    RaycastHit hit;
    float lifted = lift > 0 ? sweep(pos, kUp * lift, &hit) : 0.f;
    // Under a low ceiling keep a second skin below it, so the move along the ground does not
    // graze it.
    if (hit.colliderId) lifted = std::max(0.f, lifted - skinWidth);
    pos.y += lifted;
    if (up > 0 && lifted < lift - kEpsilon && hit.colliderId) velocity.y = 0;  // head hit
    const float stepLift = std::min(lifted, stepping ? stepHeight : 0.f);

    // 2. Along the ground. Lifted, the body clears steps but may run into something low
    // overhead (a beam it could pass under); when the lifted move gets less far, the move at
    // the feet's own height is taken instead.
    const Vec3 liftedStart = pos;
    pos = slide(pos, motion);
    float stepLiftUsed = stepLift;
    if (stepLift > 0) {
        const float want = glm::length(motion);
        const float got = glm::length(flat(pos - liftedStart));
        if (got < want - 1e-4f) {
            Vec3 low = slide(Vec3(liftedStart.x, liftedStart.y - stepLift, liftedStart.z), motion);
            if (glm::length(flat(low - liftedStart)) > got + 1e-4f) {
                pos = low;
                stepLiftUsed = 0;
            }
        }
    }

    // 3. Down: back by the step lift, snapping onto ground within a step below, plus the fall.
    const float snap = wasGrounded ? stepHeight : 0.f;
    const float down = stepLiftUsed + snap + fall;
    RaycastHit ground;
    const float dropped = down > 0 ? sweep(pos, -kUp * down, &ground) : 0.f;
    bool onGround = false;
    if (ground.colliderId) {
        const float feetBefore = start.y - height_ / 2;
        if (groundAt(ground, pos, feetBefore + (wasGrounded ? stepHeight : 0.f) + skinWidth)) {
            pos.y -= dropped;
            onGround = true;
        } else if (wasGrounded) {
            // Ground too steep to stand on: the step does not happen.
            pos = start;
            velocity.x = velocity.z = 0;
            onGround = true;
        } else {
            // Sliding down a steep face in the air.
            pos.y -= dropped;
            const Vec3 n = ground.normal;
            velocity -= n * std::min(0.f, glm::dot(velocity, n));
        }
    } else if (wasGrounded && fall <= 0) {
        // Walked off an edge: undo the step lift, start falling.
        pos.y -= stepLiftUsed;
    } else {
        pos.y -= dropped;
    }

    if (onGround) {
        const float downSpeed = -velocity.y;
        velocity.y = 0;
        if (!grounded || airborne_) {
            grounded = true;
            land(downSpeed);
        }
        grounded = true;
    } else {
        if (grounded) {
            airborne_ = true;
            fallTop_ = pos.y;
        }
        grounded = false;
        fallTop_ = std::max(fallTop_, pos.y);
        fallingDistance = fallTop_ - pos.y;
    }

    me.setPosition(pos);
    lastLocal_ = me.localPosition();
    moving = glm::length(flat(pos - start)) > 0.1f * walkSpeed * dt;
    updateLean(dt, lean);
}

void PlayerWalker::reflect(TypeBuilder<PlayerWalker>& t) {
    using W = PlayerWalker;
    t.field("walkSpeed", &W::walkSpeed)
        .field("sprintSpeed", &W::sprintSpeed)
        .field("crouchSpeed", &W::crouchSpeed)
        .field("proneSpeed", &W::proneSpeed)
        .field("acceleration", &W::acceleration)
        .field("airControl", &W::airControl)
        .field("jumpSpeed", &W::jumpSpeed)
        .field("gravity", &W::gravity)
        .field("maxFallSpeed", &W::maxFallSpeed)
        .field("stepHeight", &W::stepHeight)
        .field("slopeLimit", &W::slopeLimit)
        .field("radius", &W::radius)
        .field("standingHeight", &W::standingHeight)
        .field("crouchingHeight", &W::crouchingHeight)
        .field("proneHeight", &W::proneHeight)
        .field("standingCamHeight", &W::standingCamHeight)
        .field("crouchingCamHeight", &W::crouchingCamHeight)
        .field("proneCamHeight", &W::proneCamHeight)
        .field("camDampTime", &W::camDampTime)
        .field("stanceSpeed", &W::stanceSpeed)
        .field("leanDistance", &W::leanDistance)
        .field("leanSpeed", &W::leanSpeed)
        .field("landingMinFall", &W::landingMinFall)
        .field("skinWidth", &W::skinWidth)
        .field("capsule", &W::capsule)
        .field("leanObj", &W::leanObj)
        .field("leanCol", &W::leanCol)
        .field("mainObj", &W::mainObj)
        .field("onLand", &W::onLand)
        .field("grounded", &W::grounded)
        .field("crouched", &W::crouched)
        .field("prone", &W::prone)
        .field("sprintActive", &W::sprintActive)
        .field("moving", &W::moving)
        .field("swimming", &W::swimming)
        .field("jumping", &W::jumping)
        .field("leanAmt", &W::leanAmt)
        .field("leanPos", &W::leanPos)
        .field("fallingDistance", &W::fallingDistance)
        .field("camHeight", &W::camHeight)
        .field("lastDropTime", &W::lastDropTime)
        .field("landings", &W::landings)
        .field("velocity", &W::velocity)
        .op("Jump", &W::Jump)
        .op("ToggleCrouch", &W::ToggleCrouch)
        .op("ToggleProne", &W::ToggleProne);
}

}  // namespace heist
