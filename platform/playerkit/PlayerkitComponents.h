#pragma once
// Registers the player kit's component types for scene files (PlayerController,
// PlayerWalker, PlayerInput, PlayerAim, LookControl, ViewAnimOffsets, PlayerWeaponSet,
// WeaponSlot, WeaponSway, PlayerBodyModel, PlayerMover, OriginShifter, DamageReceiver,
// ObjectPool, FadingDecal, StuckProjectile, UseTarget, LookSettings). Safe to call again.
namespace heist {

void registerPlayerkitComponents();

}  // namespace heist
