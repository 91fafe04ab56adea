#pragma once
// PlayerInput: the player's controls for one frame, read from the engine's named axes and
// buttons (fed by the control map, the on-screen touch controls and scripts alike, so every
// source moves the player the same way).
//
// poll() reads at most once per frame; every user calls it first. Presses that a physics step
// acts on (jump, crouch, prone) are kept until taken, so a press in a frame without a physics
// step is not lost. While `inputsEnabled` is off, or while a menu shows (PointerCapture: a
// dialog with buttons is up) with `blockedByMenus` on, every control reads as released.
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PlayerInput : public ScriptComponent {
public:
    // ---- Control names (defaults: the game's control map) ----
    std::string moveXAxis = "Horizontal";
    std::string moveYAxis = "Vertical";
    std::string lookXAxis = "Mouse X";  ///< the mouse and the touch look area
    std::string lookYAxis = "Mouse Y";
    std::string stickLookXAxis = "Look X";  ///< the gamepad's look stick
    std::string stickLookYAxis = "Look Y";
    std::string leanAxis = "Lean";
    std::string zoomAxis = "Mouse Scroll Wheel";
    std::string fireButton = "Fire1";
    std::string aimButton = "Fire2";
    std::string jumpButton = "Jump";
    std::string useButton = "Use";
    std::string sprintButton = "Run";
    std::string crouchButton = "Crouch";
    std::string proneButton = "Prone";
    std::string cameraButton = "Camera";
    std::string grenadeButton = "Grenade";
    std::string meleeButton = "Melee";
    std::string reloadButton = "Reload";
    std::string nextWeaponButton = "Next Weapon";
    std::string previousWeaponButton = "Previous Weapon";

    bool inputsEnabled = true;
    bool blockedByMenus = true;

    // ---- This frame ----
    float moveX = 0, moveY = 0;  ///< -1..1 (strafe right, forward), clamped to the unit disc
    float lookX = 0, lookY = 0;  ///< mouse look as the control map gives it (pixels x speed)
    float stickLookX = 0, stickLookY = 0;  ///< stick look, -1..1 per frame
    float lean = 0;                        ///< -1 left .. 1 right
    float zoom = 0;
    bool fireHold = false, firePress = false, fireRelease = false;
    bool aimHold = false;
    bool sprintHold = false;
    bool cameraPress = false, cameraHold = false;
    bool grenadeHold = false;
    bool meleePress = false;
    bool reloadPress = false;
    bool usePress = false;
    bool nextWeaponPress = false, previousWeaponPress = false;

    /// Reads the controls of this frame (once per frame; later calls return at once).
    void poll();
    /// Presses kept for the physics step; true once per press.
    bool takeJump();
    bool takeCrouch();
    bool takeProne();

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override { poll(); }
    static void reflect(TypeBuilder<PlayerInput>& t);

private:
    unsigned long long polledFrame_ = 0;
    bool jumpHeld_ = false, crouchHeld_ = false, proneHeld_ = false;
};

}  // namespace heist
