#pragma once
namespace heist {
/// Registers the kit's NPC services (directory, spawn pool, attack unit, routes, move
/// triggers and the character interface).
void registerNpcKitComponents();
}  // namespace heist
