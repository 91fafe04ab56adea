#pragma once
// PlayerMover: moves the player and his camera at once (spawn points, car exits, scripted
// moves), on the player's object. The body goes to the new place with no speed and the
// camera rig jumps along: its follow points are set to the new place and `movingTime` is
// stamped, so the follow does not ease for 0.75 s.
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerMover : public ScriptComponent {
public:
    /// When the last move happened, game seconds.
    float lastMoveTime = -16;

    /// Moves the player's object (its centre) to `position`; `yaw` (view degrees) turns him
    /// when given.
    void moveTo(const Vec3& position);
    void moveTo(const Vec3& position, float yaw);
    /// Moves the player to an object's position and facing (hooks, scripts).
    void MoveToObject(SceneObject* target);
    /// Tells the camera rig that the player was put somewhere new (the walker calls it when
    /// something else moved the object).
    void stampCamera();

    static void reflect(TypeBuilder<PlayerMover>& t);
};

}  // namespace heist
