#pragma once
namespace heist {
/// Registers the debug panel's component types.
void registerDebugpanelComponents();
}  // namespace heist
