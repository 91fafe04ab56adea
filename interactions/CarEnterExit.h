#pragma once
// CarEnterExit: the glue around a car of the vehicle kit. Its trigger volume sits around the
// parked car: a player walking in is offered the get-in button; getting in hands the car the
// player's identity (the tag "Player", so check-points, shops and other volumes react to the
// driven car) and raises OnCarEnter, where the scene switches from walking to driving; getting
// out raises OnCarExit (the scene switches back), leaves the car "Untagged" and puts the player
// at `spawnPlayer`.
//
// The get-in button's listeners are added on each arrival and all removed when any collider
// leaves, so they never pile up; the get-out button gets exactly one listener per drive.
#include "platform/core/Codecs.h"
#include "platform/core/EventHook.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/UiButton.h"

namespace heist {

class PlayerController;

class CarEnterExit : public ScriptComponent {
public:
    Ref<UiButton> carEnter;
    Ref<UiButton> carExit;
    /// The car whose tag is switched.
    Ref<SceneObject> car;
    /// The driver figure in the car, shown while driving.
    Ref<SceneObject> driver;
    /// The marker over the parked car, hidden while driving.
    Ref<SceneObject> arrow;
    /// Where the player is put on getting out (position only).
    Ref<SceneObject> spawnPlayer;
    /// The player moved on getting out. Unset: the player who last walked up to the car.
    Ref<PlayerController> player;
    EventHook OnCarEnter;
    EventHook OnCarExit;

    void OnEnter();
    void OnExit();

    void onTriggerEnter(SceneObject& other) override;
    void onTriggerExit(SceneObject& other) override;
    static void reflect(TypeBuilder<CarEnterExit>& t);

private:
    Ref<PlayerController> walkedUp_;
    EventHook::ListenerId exitListener_ = 0;
};

class SwitchToPlayerKit : public ScriptComponent {
public:
    /// The player moved. Unset: the mission controller's player object.
    Ref<PlayerController> player;
    Ref<SceneObject> spawnPoint;

    /// Moves the player's object to the spawn point (rotation unchanged).
    void Spawn();
    static void reflect(TypeBuilder<SwitchToPlayerKit>& t);
};

}  // namespace heist
