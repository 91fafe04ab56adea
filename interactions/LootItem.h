#pragma once
// LootItem: loot lying in a mission (a watch, a laptop, a painting). Any player takes it with the
// use action - there is no hit-point rule, unlike a health pickup: the use (the kit's message
// PickUpItem on a "Usable" object) raises `collect`, bound in the scene to the heist inventory's
// CollectItems with the loot kind, plays the sound and removes the item, freeing what the kit
// had parented under it. It is taken once.
#include "platform/audio/SoundClip.h"
#include "platform/core/Codecs.h"
#include "platform/core/EventHook.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class LootItem : public ScriptComponent {
public:
    EventHook collect;
    ClipRef pickupSound;
    /// True once taken (it is removed at the end of that frame).
    bool taken = false;

    void PickUpItem(SceneObject* user);
    static void reflect(TypeBuilder<LootItem>& t);
};

}  // namespace heist
