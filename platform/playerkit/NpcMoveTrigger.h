#pragma once
// NpcMoveTrigger: a scripted order to characters when the player walks into this object's
// trigger volume (a trigger collider on the same object). Each listed character is ordered to
// `moveTo` (GoToPosition, running when `runToPosition`); with no `moveTo`, and `turnToPlayer`
// set, it turns toward the player instead. With `once` the trigger then switches itself off.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class NpcMoveTrigger : public ScriptComponent {
public:
    /// The characters' objects.
    std::vector<Ref<SceneObject>> npcs;
    Ref<SceneObject> moveTo;
    bool runToPosition = true;
    bool turnToPlayer = false;
    /// Slerp rate per second and longest turn, seconds.
    float rotationSpeed = 10;
    float turnTime = 2;
    bool once = true;
    /// Times it fired.
    int fired = 0;

    /// Gives the orders now (hooks, scripts).
    void Activate();

    void onTriggerEnter(SceneObject& other) override;
    static void reflect(TypeBuilder<NpcMoveTrigger>& t);
};

}  // namespace heist
