#pragma once
// Layers: every object sits on one (physics collision matrix, query masks, rendering).
#include <cstdint>

namespace heist {

/// Number of layers; layers are 0 to kLayerCount - 1.
inline constexpr int kLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
/// The mask bit of a layer; 0 for a number outside the range.
constexpr std::uint32_t layerBit(int layer) {
    return (layer >= 0 && layer < kLayerCount) ? (1u << layer) : 0u;
}

}  // namespace heist
