#pragma once
// The tool gates: a trigger volume in front of a target (a door, a safe, a cash machine) that
// lets the player use it only with the right heist tool. A tagged object (the player) walking
// in makes the target "Usable" - what the player kit's use action acts on - when the player's
// weapon set owns the gate's tool; otherwise it shows the guide that names the missing tool
// until he walks out. "Usable" is never taken back here, so a target stays usable for the
// mission; buying the tool while standing in the gate opens nothing until the next entry.
//
// The four gates differ in the weapon-set slot they read and in small extras:
//   CheckUniversalTool     slot 2  logs "Universal Hacking Tool Working..."
//   CheckLockPicker        slot 3  logs "Tag 01 Working..."
//   CheckATMHackingDevice  slot 4  logs "ATM Hacking Device Working...", changeTag()
//   CheckStethoScoope      slot 5  mutes the gameplay music while the player is at the target
//                                  with it, and restores it (volume 0.35) on every exit
#include <string>

#include "platform/core/Codecs.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerController;

class ToolGate : public ScriptComponent {
public:
    /// Tag of the object that triggers the gate (the player).
    std::string tagName = "Player";
    /// Whose weapon set is asked. Unset: the controller of the player who walks in (the
    /// gate then needs no link to the scene's player and works in any mission template).
    Ref<PlayerController> player;
    /// The target whose tag becomes "Usable".
    Ref<SceneObject> door;
    /// The hint shown while the player stands at the gate without the tool.
    Ref<SceneObject> activeToolGuide;

    void onTriggerEnter(SceneObject& other) override;
    void onTriggerExit(SceneObject& other) override;
    /// The fields every gate shares; each gate adds them with base<ToolGate>().
    static void reflect(TypeBuilder<ToolGate>& t);

protected:
    ToolGate(int slot, const char* ownedLine) : slot_(slot), ownedLine_(ownedLine) {}
    /// After the target was made usable (the tool is owned).
    virtual void opened() {}
    /// After a matching exit.
    virtual void left() {}

private:
    bool ownsTool(SceneObject& who) const;
    int slot_;
    const char* ownedLine_;  // null: no log line
};

class CheckUniversalTool : public ToolGate {
public:
    CheckUniversalTool() : ToolGate(2, "Universal Hacking Tool Working...") {}
    static void reflect(TypeBuilder<CheckUniversalTool>& t);
};

class CheckLockPicker : public ToolGate {
public:
    CheckLockPicker() : ToolGate(3, "Tag 01 Working...") {}
    static void reflect(TypeBuilder<CheckLockPicker>& t);
};

class CheckATMHackingDevice : public ToolGate {
public:
    CheckATMHackingDevice() : ToolGate(4, "ATM Hacking Device Working...") {}
    /// Takes the target out of the use action (tag "Newtag"); bound in the scene.
    void changeTag();
    static void reflect(TypeBuilder<CheckATMHackingDevice>& t);
};

class CheckStethoScoope : public ToolGate {
public:
    CheckStethoScoope() : ToolGate(5, nullptr) {}
    static void reflect(TypeBuilder<CheckStethoScoope>& t);

protected:
    void opened() override;
    void left() override;
};

}  // namespace heist
