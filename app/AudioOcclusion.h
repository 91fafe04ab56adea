#pragma once
// Walls muffle sound: the audio service asks the physics world whether static geometry stands
// between the listener and a positional source.
namespace heist {

class Engine;

/// Installs the occlusion test on the engine's audio service (needs the physics world).
void installAudioOcclusion(Engine& engine);

}  // namespace heist
