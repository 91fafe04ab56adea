#pragma once
// The three small pieces the walking/driving wiring of a scene uses around CarEnterExit.
//
// SwitchToCarKit: shows `switchtoCarKit` while a "Player"-tagged object is in its volume.
// SwitchToPlayerKit: Spawn() puts the player at `spawnPoint` (position only).
// carExit: hides the get-out button each time its object is enabled; on the object that
// becomes active when driving starts, every drive begins with the button hidden.
#include "platform/core/Codecs.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerController;

class SwitchToCarKit : public ScriptComponent {
public:
    Ref<SceneObject> switchtoCarKit;

    void onTriggerEnter(SceneObject& other) override;
    void onTriggerExit(SceneObject& other) override;
    static void reflect(TypeBuilder<SwitchToCarKit>& t);
};

class carExit : public ScriptComponent {
public:
    Ref<SceneObject> button;

    void onEnable() override;
    static void reflect(TypeBuilder<carExit>& t);
};

}  // namespace heist
