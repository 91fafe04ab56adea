#pragma once
namespace heist {
/// Registers the analytics component types (the relay and the per-button reporter).
void registerAnalyticsComponents();
}  // namespace heist
