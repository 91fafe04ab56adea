#pragma once
namespace heist {
/// Registers the guards' components (AI, SeenByLine).
void registerNpcComponents();
}  // namespace heist
