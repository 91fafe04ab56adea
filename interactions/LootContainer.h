#pragma once
// LootContainer: a safe or a cash machine behind a tool gate. Once the gate has tagged it
// "Usable", the player kit's use action (the message PickUpItem) opens it: its AnimationPlayer
// plays `openClip`, the sound plays, the contents shown inside disappear and `payout` is raised
// (bound in the scene to the heist inventory's CollectItems, one binding per unit of loot). It
// pays once: afterwards it carries `emptyTag`, which the use action passes over.
#include <string>

#include "platform/audio/SoundClip.h"
#include "platform/core/Codecs.h"
#include "platform/core/EventHook.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class LootContainer : public ScriptComponent {
public:
    EventHook payout;
    /// Clip played on the AnimationPlayer of this object or its parents, if there is one.
    std::string openClip = "DoorOpen";
    ClipRef openSound;
    /// The loot shown inside; hidden when it is taken.
    Ref<SceneObject> contents;
    /// Tag after the payout.
    std::string emptyTag = "Untagged";
    bool emptied = false;

    void PickUpItem(SceneObject* user);
    static void reflect(TypeBuilder<LootContainer>& t);
};

}  // namespace heist
