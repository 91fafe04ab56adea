#pragma once
// AnimationSystem: the engine service that evaluates every running Animator and
// AnimationPlayer once per frame, in game time, between the routines and the after-every-frame
// calls. Added by installAnim (AnimComponents.h); a component that starts running in an engine
// without it adds it itself.
#include <vector>

#include "platform/core/Services.h"

namespace heist {

class Engine;
class Animator;
class AnimationPlayer;

class AnimationSystem final : public EngineService {
public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}
    /// The engine's service, added when missing.
    static AnimationSystem& of(Engine& engine);

    void beforeLateUpdate() override;
    /// Evaluates every running component by `dt` game seconds (the frame does this itself).
    void evaluate(float dt);

    void add(Animator& a);
    void remove(Animator& a);
    void add(AnimationPlayer& p);
    void remove(AnimationPlayer& p);
    std::size_t animatorCount() const { return animators_.size(); }

private:
    template <class T>
    static void addTo(std::vector<T*>& list, T& c);
    template <class T>
    static void removeFrom(std::vector<T*>& list, T& c);

    Engine& engine_;
    std::vector<Animator*> animators_;  // non-owning; each removes itself when it stops
    std::vector<AnimationPlayer*> players_;
};

}  // namespace heist
