#pragma once
// PickupItems: an item the player takes with the use action (the player kit sends it
// "PickUpItem" with the using player). Only a hurt player can take it - the hit-point rule
// makes it a level's health kit: below his maximum the item's `pickup` hook fires (bound in the
// scene: healing, for instance), its sound plays and, with removeOnUse, it is removed; at full
// health only `fullSound` plays and the item stays.
//
// Objects the kit has parented under the item - bullet holes and stuck arrows - are freed
// before it goes: holes go back to the kit's pool, arrows drop to the ground.
#include "platform/audio/SoundClip.h"
#include "platform/core/Codecs.h"
#include "platform/core/EventHook.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerController;

class PickupItems : public ScriptComponent {
public:
    /// The item's own object, kept on the first frame.
    Ref<SceneObject> myTransform;
    /// The player: found through the main camera's rig on the first frame, then the user of
    /// each pickup.
    Ref<PlayerController> playerController;
    bool removeOnUse = true;
    ClipRef pickupSound;
    ClipRef fullSound;
    EventHook pickup;

    void onFirstFrame() override;
    void PickUpItem(SceneObject* user);
    static void reflect(TypeBuilder<PickupItems>& t);
};

/// Frees what the player kit parented under `item` (inactive objects included): fading decals
/// go back to the kit's object pool, stuck projectiles drop. Called before `item` is destroyed.
void freeAttachedPooledObjects(SceneObject& item);

}  // namespace heist
