#pragma once
// WeaponSlot: one entry of the player's weapon set (one object per slot under the weapon
// object). Slots 2 to 5 hold the heist tools, 7 to 11 the shop weapons; `haveWeapon` says
// whether the player owns it. The slot's children are its model, shown while it is selected.
//
// Kinds: a hit-scan gun fires `pellets` rays of `range` per shot, at most one shot per
// `fireRate` seconds (held fire repeats when `automatic`); a melee weapon strikes
// `meleeSwingDelay` seconds after the press within `range`; a tool and empty hands do not
// fire. Times are game seconds.
#include <string>

#include "platform/audio/SoundClip.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

enum class WeaponKind { Hands, Melee, Gun, Tool };
template <>
struct EnumNames<WeaponKind> {
    static const std::vector<std::pair<std::string_view, WeaponKind>>& names();
};

class WeaponSlot : public ScriptComponent {
public:
    std::string weaponName;
    WeaponKind kind = WeaponKind::Gun;
    /// The player owns this weapon (the heist shop and the tool gates read and set it).
    bool haveWeapon = false;
    float damage = 20;
    float range = 100;
    float fireRate = 0.25f;  ///< seconds between shots
    bool automatic = false;
    int pellets = 1;
    float spread = 0.5f;  ///< degrees, each pellet's random deviation
    /// Recoil kick of one shot, degrees up.
    float recoil = 1.0f;
    /// Shots of this weapon are not heard by guards.
    bool silentShots = false;
    /// Aiming in third person switches to first person (scoped weapons).
    bool fpZoomInTp = false;
    /// Seconds after being selected before it can fire (and aim in third person).
    float readyTime = 0.4f;
    /// Seconds from a melee press to the strike; 0 for weapons that are not melee.
    float meleeSwingDelay = 0;
    ClipRef fireSound;
    float fireVolume = 0.8f;

    // ---- State ----
    /// When the weapon last began firing.
    float shootStartTime = -16;
    /// When it last fired a shot.
    float lastShotTime = -16;
    /// When the trigger was last released.
    float releaseTime = -16;
    int shotsFired = 0;

    [[nodiscard]] bool fires() const {
        return kind == WeaponKind::Gun || kind == WeaponKind::Melee;
    }

    static void reflect(TypeBuilder<WeaponSlot>& t);
};

}  // namespace heist
