/*
 * Reads the player's place, view and stance through references found by attach, and turns wanted
 * view angles and walking directions into axis values on BotControls. While there is no player or
 * camera, the getters answer with neutral defaults. lookAt takes its angles from the eye and hands
 * them to turnTo, which measures from the camera's present angles and remembers nothing, so it has
 * to be called each frame until the angle it returns is small enough.
 */
#include "tools/bot/BotBody.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/KitMath.h"
#include "platform/playerkit/LookControl.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWalker.h"
#include "tools/bot/BotControls.h"

namespace heist {

bool BotBody::attach(Engine& engine) {
    engine_ = &engine;
    if (CameraRig* rig = CameraRig::main(engine)) {
        if (SceneObject* p = rig->playerObj.get())
            player_ = Ref<PlayerController>(p->getComponent<PlayerController>());
        look_ = rig->lookControl;
        if (!look_ && rig->object().parent())
            look_ = Ref<LookControl>(rig->object().parent()->getComponent<LookControl>());
    }
    // Without a rig that leads to a player, the engine's own search has to find one. The look
    // control has no such fallback and must come from a rig.
    if (!player_) player_ = Ref<PlayerController>(engine.findComponent<PlayerController>());
    return player_ && look_;
}

PlayerWalker* BotBody::walker() const {
    PlayerController* p = player_.get();
    return p ? p->playerWalker() : nullptr;
}

SceneObject* BotBody::object() const {
    PlayerController* p = player_.get();
    return p ? &p->object() : nullptr;
}

SceneObject* BotBody::camera() const {
    if (!engine_) return nullptr;
    if (cameraFrame_ != engine_->time().frame) {
        camera_ = Ref<SceneObject>(engine_->mainCamera());
        cameraFrame_ = engine_->time().frame;
    }
    return camera_.get();
}

Vec3 BotBody::position() const {
    SceneObject* o = object();
    return o ? o->position() : Vec3(0);
}

Vec3 BotBody::feet() const {
    // The object's position counts as the middle of the capsule, so half the height leads down to
    // the feet.
    const PlayerWalker* w = walker();
    return position() - Vec3(0, w ? w->capsuleHeight() / 2 : 1.f, 0);
}

Vec3 BotBody::eye() const {
    SceneObject* cam = camera();
    return cam ? cam->position() : position() + Vec3(0, 0.75f, 0);
}

float BotBody::standingEyeHeight() const {
    const PlayerWalker* w = walker();
    return w ? w->standingHeight / 2 + w->standingCamHeight : 1.75f;
}

float BotBody::yaw() const {
    SceneObject* cam = camera();
    return viewAngles(cam ? cam->rotation() : identityQuat()).y;
}

float BotBody::pitch() const {
    SceneObject* cam = camera();
    return viewAngles(cam ? cam->rotation() : identityQuat()).x;
}

bool BotBody::crouched() const {
    const PlayerWalker* w = walker();
    return w && w->crouched;
}

bool BotBody::dead() const {
    const PlayerController* p = player_.get();
    return p && p->dead;
}

Vec2 BotBody::anglesToward(const Vec3& from, const Vec3& to) {
    Vec3 d = to - from;
    if (glm::length(d) < 1e-5f) return {0, 0};
    d = glm::normalize(d);
    const Vec3 a = viewAngles(glm::quatLookAtLH(d, Vec3(0, 1, 0)));
    return {a.x, a.y};
}

float BotBody::angleDiff(float a, float b) {
    // Shifting by 180 before the fold and back after it gives the short way round: 350 and 10 give
    // 520, folded to 160, so -20. fmod keeps the sign, so 10 and 350 give -160, which needs the
    // extra 360 to end at 20.
    float d = std::fmod(a - b + 180.f, 360.f);
    if (d < 0) d += 360.f;
    return d - 180.f;
}

float BotBody::turnTo(BotControls& c, float wantPitch, float wantYaw) const {
    const LookControl* l = look_.get();
    const float perUnit = l ? l->degreesPerUnit * l->sensitivity : 1.5f;
    const float dy = angleDiff(wantYaw, yaw());
    const float dp = wantPitch - pitch();
    // Most of the way each frame, as a hand on the mouse eases onto a target.
    auto step = [this](float d) {
        // With the default cap of 12, 30 degrees to go turns 12 and 10 turns 6. The last degree is
        // taken whole, or the view would creep up on its target without reaching it.
        const float s = std::abs(d) > 1.f ? d * 0.6f : d;
        return std::clamp(s, -maxTurnPerFrame, maxTurnPerFrame);
    };
    // Without a positive scale there is nothing to divide by: the axes stay as they were and the
    // caller still learns the angle.
    if (!(perUnit > 0)) return std::max(std::abs(dy), std::abs(dp));
    c.axis(kLookX, step(dy) / perUnit);
    // The look pitch grows looking up; the view angle grows looking down.
    const float invert = (l && l->invertY) ? -1.f : 1.f;
    c.axis(kLookY, -step(dp) / perUnit * invert);
    return std::max(std::abs(dy), std::abs(dp));
}

float BotBody::lookAt(BotControls& c, const Vec3& point) const {
    const Vec2 a = anglesToward(eye(), point);
    return turnTo(c, a.x, a.y);
}

void BotBody::walk(BotControls& c, Vec2 dir, float amount) const {
    SceneObject* o = object();
    const float len = glm::length(dir);
    if (!o || len < 1e-5f || amount <= 0) {
        c.axis(kMoveX, 0);
        c.axis(kMoveY, 0);
        return;
    }
    dir /= len;
    Vec3 f = o->forward();
    Vec3 r = viewRight(*o);
    // The tiny offset keeps normalize from dividing by zero when the body's forward has no
    // horizontal part.
    Vec2 fwd = glm::normalize(Vec2(f.x, f.z) + Vec2(1e-9f, 0));
    Vec2 right = glm::normalize(Vec2(r.x, r.z) + Vec2(1e-9f, 0));
    amount = std::min(amount, 1.f);
    c.axis(kMoveX, glm::dot(dir, right) * amount);
    c.axis(kMoveY, glm::dot(dir, fwd) * amount);
}

void BotBody::stop(BotControls& c) {
    c.axis(kMoveX, 0);
    c.axis(kMoveY, 0);
    c.axis(kLookX, 0);
    c.axis(kLookY, 0);
}

}  // namespace heist
