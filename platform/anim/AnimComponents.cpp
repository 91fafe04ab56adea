/*
 * Puts the two component types into the global TypeRegistry under fixed string names, and attaches
 * the animation service to a given engine.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace heist {

void registerAnimComponents() {
    auto& r = TypeRegistry::global();
    r.add<Animator>("Animator");
    r.add<AnimationPlayer>("AnimationPlayer");
}

void installAnim(Engine& engine) {
    AnimationSystem::of(engine);
}

}  // namespace heist
