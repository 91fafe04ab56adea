#pragma once
namespace heist {
/// Registers the advertising component types.
void registerAdsComponents();
}  // namespace heist
