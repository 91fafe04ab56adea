#pragma once
// PlayerBodyModel: the player's body as others (and the third-person camera) see it. A child
// of the player's object holding the body's meshes; shown in third person, hidden in first
// person, where the weapon object's view models show instead. It tells the camera rig which
// object is the body (`playerBodyObj`, `playerBodyModel`) and keeps the rig from orbiting on
// its own while the player aims (`constantLooking`). An Animator on the body, when present,
// gets "AnimState" (0 idle, 1 walk, 2 run) from the walker's speed.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerBodyModel : public ScriptComponent {
public:
    /// Ground speed above which the body runs rather than walks.
    float runThreshold = 5;

    // ---- State ----
    /// When the camera last switched back to first person (written by the camera rig).
    float fpSwitchTime = -16;
    bool bodyShown = false;

    void onFirstFrame() override;
    void onLateUpdate() override;
    static void reflect(TypeBuilder<PlayerBodyModel>& t);

private:
    void showBody(bool on);
};

}  // namespace heist
