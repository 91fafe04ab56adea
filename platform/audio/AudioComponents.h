#pragma once
namespace heist {
class Engine;
void registerAudioComponents();
/// Adds the audio service with the silent output (a windowed run swaps in a real one).
void installAudio(Engine& engine);
}  // namespace heist
