#pragma once
namespace heist {
class Engine;
/// Registers Animator and AnimationPlayer.
void registerAnimComponents();
/// Adds the animation service (evaluation between routines and after-every-frame calls).
void installAnim(Engine& engine);
}  // namespace heist
