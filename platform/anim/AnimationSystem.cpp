#include "platform/anim/AnimationSystem.h"

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"

namespace heist {

template <class T>
void AnimationSystem::addTo(std::vector<T*>& list, T& c) {
    if (c.slot_ >= 0) return;
    c.slot_ = static_cast<int>(list.size());
    list.push_back(&c);
}
template <class T>
void AnimationSystem::removeFrom(std::vector<T*>& list, T& c) {
    if (c.slot_ < 0 || c.slot_ >= static_cast<int>(list.size()) ||
        list[static_cast<std::size_t>(c.slot_)] != &c)
        return;
    // Swap-remove keeps starting and stopping O(1); evaluation order does not matter.
    T* last = list.back();
    list[static_cast<std::size_t>(c.slot_)] = last;
    last->slot_ = c.slot_;
    list.pop_back();
    c.slot_ = -1;
}

AnimationSystem& AnimationSystem::of(Engine& engine) {
    if (auto* s = engine.service<AnimationSystem>()) return *s;
    return engine.addService<AnimationSystem>(std::make_unique<AnimationSystem>(engine));
}

void AnimationSystem::beforeLateUpdate() {
    evaluate(engine_.time().delta);
}

void AnimationSystem::evaluate(float dt) {
    // By index: an evaluation never starts or stops components, but a list that changed
    // under us must not be walked past its end.
    for (std::size_t i = 0; i < animators_.size(); ++i) animators_[i]->evaluate(dt);
    for (std::size_t i = 0; i < players_.size(); ++i) players_[i]->evaluate(dt);
}

void AnimationSystem::add(Animator& a) {
    addTo(animators_, a);
}
void AnimationSystem::remove(Animator& a) {
    removeFrom(animators_, a);
}
void AnimationSystem::add(AnimationPlayer& p) {
    addTo(players_, p);
}
void AnimationSystem::remove(AnimationPlayer& p) {
    removeFrom(players_, p);
}

}  // namespace heist
