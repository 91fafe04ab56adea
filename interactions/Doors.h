#pragma once
// Doors that swing open and shut through the door's AnimationPlayer (clips "DoorOpen" and
// "DoorClose"), with an optional sound for each way.
//
// Door: the plain door the player toggles by pointing at it and pressing "Fire1" from closer
// than 2 world units; no tool needed. The pointer ray must hit an object tagged "Door" (any
// such object: every Door near enough toggles).
// UseDoor: the door behind a tool gate. The gate tags it "Usable"; from then on the player
// kit's use action (the message PickUpItem) opens and shuts it.
#include "platform/audio/SoundClip.h"
#include "platform/core/Codecs.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class AnimationPlayer;

/// What a door needs to swing: its clip player and its sounds.
struct DoorSwing {
    /// Plays "DoorClose" when `opened`, else "DoorOpen", with the matching sound at the door,
    /// and flips `opened`. A door without an AnimationPlayer on it or its parents is reported.
    static void toggle(ScriptComponent& door, bool& opened, const ClipRef& openSound,
                       const ClipRef& closeSound);
};

class Door : public ScriptComponent {
public:
    /// Distance to the player, world units, refreshed every frame.
    float distance = 0;
    /// The object tagged "Player", found on the first frame.
    Ref<SceneObject> player;
    /// Whether the door was last opened; false at start.
    bool opened = false;
    /// Optional sounds, played where the door is.
    ClipRef openSound;
    ClipRef closeSound;
    /// Reach of the press, world units (the press must come from closer than this).
    static constexpr float kReach = 2;

    void onFirstFrame() override;
    void onUpdate() override;
    static void reflect(TypeBuilder<Door>& t);
};

class UseDoor : public ScriptComponent {
public:
    bool opened = false;
    ClipRef openSound;
    ClipRef closeSound;

    /// The player kit's use action: toggles the door while it carries the tag "Usable".
    void PickUpItem(SceneObject* user);
    static void reflect(TypeBuilder<UseDoor>& t);
};

}  // namespace heist
