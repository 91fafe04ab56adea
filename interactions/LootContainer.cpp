/*
 * Opens a tagged container once, with its effects first and the payout last. The animation, sound
 * and contents are optional; a missing one does not hold back the payout.
 */
#include "interactions/LootContainer.h"

#include "platform/anim/AnimationPlayer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

namespace heist {

void LootContainer::PickUpItem(SceneObject*) {
    if (emptied || !object().compareTag("Usable")) return;
    // Set before the hook is raised, so a use triggered from inside payout returns at the test
    // above. It also blocks a second payout if the tag becomes "Usable" again.
    emptied = true;
    object().setTag(emptyTag);
    if (!openClip.empty())
        if (auto* anim = object().getComponentInParent<AnimationPlayer>()) anim->play(openClip);
    if (openSound)
        if (AudioSystem* audio = AudioSystem::of(engine()))
            audio->playClipAtPoint(openSound, object().position());
    if (SceneObject* c = contents.get()) c->setActive(false);
    payout.invoke();
}

void LootContainer::reflect(TypeBuilder<LootContainer>& t) {
    using L = LootContainer;
    t.field("payout", &L::payout)
        .field("openClip", &L::openClip)
        .field("openSound", &L::openSound)
        .field("contents", &L::contents)
        .field("emptyTag", &L::emptyTag)
        .field("emptied", &L::emptied)
        .op("PickUpItem", &L::PickUpItem);
}

}  // namespace heist
