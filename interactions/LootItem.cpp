/*
 * Takes a tagged item once: raises its hook, plays its sound, frees attached kit objects, then
 * destroys it.
 */
#include "interactions/LootItem.h"

#include "interactions/PickupItems.h"
#include "platform/core/Engine.h"
#include "platform/playerkit/KitAudio.h"

namespace heist {

void LootItem::PickUpItem(SceneObject*) {
    if (taken || object().destroyed() || !object().compareTag("Usable")) return;
    // Set before collect is raised, so a listener that uses the item again cannot collect it
    // twice.
    taken = true;
    collect.invoke();
    if (pickupSound)
        playClipAtPoint(engine(), pickupSound, object().position(), {0.75f, 1, 1, 1, 500});
    freeAttachedPooledObjects(object());
    engine().destroy(&object());
}

void LootItem::reflect(TypeBuilder<LootItem>& t) {
    t.field("collect", &LootItem::collect)
        .field("pickupSound", &LootItem::pickupSound)
        .op("PickUpItem", &LootItem::PickUpItem);
}

}  // namespace heist
