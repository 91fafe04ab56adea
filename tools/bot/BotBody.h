#pragma once
// BotBody: the player's body as the bot reads it (where he stands, which way he looks, his
// stance) and the two things a player does with it every frame - look and walk - turned into
// look-axis and move-axis values, the way a mouse and the WASD keys (or a gamepad's sticks)
// would drive them.
//
// Angles are view angles in degrees (platform/playerkit/KitMath.h): yaw grows turning right,
// pitch grows looking down. Positions are world units; "feet" is the bottom of the body
// capsule, which is where the navigation mesh lies.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/playerkit/LookControl.h"
#include "platform/playerkit/PlayerController.h"

namespace heist {

class BotControls;
class Engine;
class PlayerWalker;
class SceneObject;

class BotBody {
public:
    /// The control names the bot drives (the control map's defaults).
    static constexpr const char* kMoveX = "Horizontal";
    static constexpr const char* kMoveY = "Vertical";
    static constexpr const char* kLookX = "Mouse X";
    static constexpr const char* kLookY = "Mouse Y";
    /// Fastest turn of the view, degrees per frame (about two turns a second at 60 frames).
    float maxTurnPerFrame = 12;

    /// Finds the player and his camera rig; false while there is none.
    bool attach(Engine& engine);
    PlayerController* player() const { return player_.get(); }
    PlayerWalker* walker() const;
    LookControl* look() const { return look_.get(); }
    SceneObject* object() const;
    /// The main camera (the view), looked up once a frame.
    SceneObject* camera() const;

    [[nodiscard]] Vec3 position() const;
    /// The bottom of the body capsule.
    [[nodiscard]] Vec3 feet() const;
    /// The view's origin (the main camera).
    [[nodiscard]] Vec3 eye() const;
    /// The eye's height above the feet when standing.
    [[nodiscard]] float standingEyeHeight() const;
    [[nodiscard]] float yaw() const;
    [[nodiscard]] float pitch() const;
    [[nodiscard]] bool crouched() const;
    [[nodiscard]] bool dead() const;

    /// The view angles (pitch, yaw) that look from `from` along to `to`.
    static Vec2 anglesToward(const Vec3& from, const Vec3& to);
    /// `a` - `b` folded into [-180, 180).
    static float angleDiff(float a, float b);

    /// Turns the view toward the angles, at most maxTurnPerFrame per axis this frame. Returns
    /// the largest angle still to go, degrees.
    float turnTo(BotControls& c, float wantPitch, float wantYaw) const;
    /// Turns the view toward a point.
    float lookAt(BotControls& c, const Vec3& point) const;
    /// Walks along the world direction `dir` (x, z; any length) at `amount` of full speed,
    /// whatever way the view faces: the move axes take the direction in the player's frame.
    void walk(BotControls& c, Vec2 dir, float amount) const;
    /// Stops walking and looking.
    static void stop(BotControls& c);

private:
    Ref<PlayerController> player_;
    Ref<LookControl> look_;
    Engine* engine_ = nullptr;
    mutable Ref<SceneObject> camera_;
    mutable unsigned long long cameraFrame_ = ~0ull;
};

}  // namespace heist
