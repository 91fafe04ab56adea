#pragma once
// Physics layers the player kit uses. The player's body and lean collider sit on
// kPlayerLayer, characters on kCharacterLayer; the kit's own queries skip both where the
// player's own body would get in the way.
#include <cstdint>

#include "platform/core/Layers.h"
#include "platform/physics/PhysicsTypes.h"

namespace heist {

inline constexpr int kPlayerLayer = 11;
inline constexpr int kCharacterLayer = 13;

/// What the player's shots and use action hit: everything but the player himself and the
/// layer that ignores queries.
inline constexpr std::uint32_t kPlayerQueryLayers = kDefaultQueryLayers & ~layerBit(kPlayerLayer);

}  // namespace heist
