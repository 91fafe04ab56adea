#pragma once
// Registers the UI component types and the service that opens each frame's GUI phase.
namespace heist {
class Engine;
void registerUiComponents();
/// Adds the UI service to an engine (clears the immediate-mode labels before each GUI phase).
void installUi(Engine& engine);
}  // namespace heist
