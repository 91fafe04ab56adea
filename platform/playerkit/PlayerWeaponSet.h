#pragma once
// PlayerWeaponSet: the player's weapons, on the weapon object. `weaponOrder` lists one object
// per slot (each with a WeaponSlot), indexed from 0: 2 to 5 are the heist tools (universal
// hacking tool, lock picker, ATM hacking device, stethoscope), 7 to 11 the shop weapons.
//
// Selecting: SelectWeapon(slot, instant, silent) is a routine the caller starts on itself
// (startRoutine(set->SelectWeapon(7, false, false))): the current weapon goes down, after
// `switchTime` seconds the new one comes up and `lastSwitchTime` is stamped; `instant` skips
// the wait, `silent` the switch sound. An unowned or missing slot is refused (logged). The
// next and previous weapon controls step through the owned slots.
//
// Firing: the fire control fires the current weapon through the physics queries from the
// main camera along the view: the nearest hit within range takes the damage through its
// DamageReceiver (on the hit object or a parent), and a bullet hole from the kit's object
// pool is left under the hit object unless it is tagged "NoHitMark". Times are game seconds.
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class WeaponSlot;
class PlayerController;

class PlayerWeaponSet : public ScriptComponent {
public:
    /// One object per slot, in slot order.
    std::vector<Ref<SceneObject>> weaponOrder;
    /// The slot selected at start.
    int firstWeapon = 0;
    /// Seconds the switch between two weapons takes.
    float switchTime = 0.25f;
    ClipRef switchSound;
    /// The player (found through the camera rig when unset).
    Ref<PlayerController> player;
    /// Decals left by shots come from this pool (the kit's pool in the scene when unset).
    bool leaveBulletHoles = true;

    // ---- State ----
    /// Index of the selected slot, -1 before the first selection.
    int currentWeapon = -1;
    /// When the last switch finished.
    float lastSwitchTime = -16;
    /// A weapon switch is under way.
    bool switching = false;
    /// An offhand throw (grenade) is under way; weapons do not fire meanwhile.
    bool offhandThrowActive = false;

    /// The selected slot's WeaponSlot, or null.
    WeaponSlot* current() const;
    /// The WeaponSlot of slot `index`, or null.
    WeaponSlot* slot(int index) const;
    int slotCount() const { return static_cast<int>(weaponOrder.size()); }
    [[nodiscard]] bool owns(int index) const;

    /// The select-weapon routine (see above).
    Routine SelectWeapon(int index, bool instant, bool silent);
    /// Starts SelectWeapon(index, false, false) on this component (hooks, scripts).
    void SelectSlot(int index);
    /// Steps to the next / previous owned slot.
    void NextWeapon();
    void PreviousWeapon();
    /// One trigger pull of the current weapon now (false when it cannot fire).
    bool Fire();
    void FireNow() { (void)Fire(); }

    void onFirstFrame() override;
    void onUpdate() override;
    static void reflect(TypeBuilder<PlayerWeaponSet>& t);

private:
    void show(int index, bool on);
    void step(int dir);
    bool ready(const WeaponSlot& w) const;
    void shoot(WeaponSlot& w);
    Routine meleeStrike(Ref<WeaponSlot> w);
    bool fireHeld_ = false;
    int selectGeneration_ = 0;  // a newer selection cancels an older one still waiting
};

}  // namespace heist
