/*
 * Toggles doors by animation and sound, either from a pointer press or from the use action. Both
 * door types keep their own opened flag and pass it by reference to DoorSwing::toggle, which alone
 * flips it during play.
 */
#include "interactions/Doors.h"

#include <limits>

#include "frontend/FieldCheck.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace heist {

void DoorSwing::toggle(ScriptComponent& door, bool& opened, const ClipRef& openSound,
                       const ClipRef& closeSound) {
    auto* anim = door.object().getComponentInParent<AnimationPlayer>();
    // Leaves before the flip, so a door that cannot animate keeps its state.
    if (!anim) {
        reportSceneFault(door, "no AnimationPlayer with the clips DoorOpen and DoorClose");
        return;
    }
    anim->play(opened ? "DoorClose" : "DoorOpen");
    // Clip and sound are both chosen from the state before the flip: a shut door plays DoorOpen
    // with openSound.
    const ClipRef& sound = opened ? closeSound : openSound;
    if (sound)
        if (AudioSystem* audio = AudioSystem::of(door.engine()))
            audio->playClipAtPoint(sound, door.object().position());
    opened = !opened;
}

void Door::onFirstFrame() {
    player = Ref<SceneObject>(engine().findWithTag("Player"));
    if (!player) reportSceneFault(*this, "no object tagged Player in the scene");
    // Overrides the value loaded from the scene, so the first press plays DoorOpen.
    opened = false;
}

void Door::onUpdate() {
    SceneObject* p = player.get();
    if (!p) return;
    distance = glm::distance(object().position(), p->position());
    const Input& in = engine().input();
    // Reach is measured from the player to this door's position: 1.9 units passes, exactly 2 does
    // not.
    if (!in.buttonDown("Fire1") || distance >= kReach) return;
    Camera* cam = Camera::main(engine());
    auto* physics = engine().service<PhysicsWorld>();
    if (!cam || !physics) return;
    CameraRay ray = cam->screenPointToRay(in.pointer(), engine().screen());
    RaycastHit hit;
    // The ray itself has no length limit, because the distance test above already bounds the
    // reach. The nearest thing hit must carry the tag.
    if (physics->raycast(ray.origin, ray.direction, std::numeric_limits<float>::infinity(), &hit) &&
        hit.object && hit.object->compareTag("Door"))
        DoorSwing::toggle(*this, opened, openSound, closeSound);
}

void Door::reflect(TypeBuilder<Door>& t) {
    t.field("opened", &Door::opened)
        .field("openSound", &Door::openSound)
        .field("closeSound", &Door::closeSound);
}

void UseDoor::PickUpItem(SceneObject*) {
    if (object().compareTag("Usable")) DoorSwing::toggle(*this, opened, openSound, closeSound);
}

void UseDoor::reflect(TypeBuilder<UseDoor>& t) {
    t.field("opened", &UseDoor::opened)
        .field("openSound", &UseDoor::openSound)
        .field("closeSound", &UseDoor::closeSound)
        .op("PickUpItem", &UseDoor::PickUpItem);
}

}  // namespace heist
