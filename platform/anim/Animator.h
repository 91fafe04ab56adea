#pragma once
// Animator: plays an animation file's state machine (AnimFile.h) on the local transforms of
// its object's descendants (and on component fields its clips name).
//
// Once per frame, in game time scaled by `speed` and by each state's speed, after the
// every-frame calls and routines and before the after-every-frame calls (so those see this
// frame's pose), every layer:
//   1. advances its state (and, during a cross-fade, the state it fades to) and ends a
//      cross-fade whose duration has passed;
//   2. when not cross-fading, fires the first transition that holds: "any" transitions first,
//      then the current state's, in file order. A transition holds when all its conditions
//      hold and, with an exit time, when the state's normalised time reached it this frame
//      (below 1: each time a loop passes that fraction; from 1 on: at or after it). Firing
//      consumes the triggers it names; a zero duration switches at once;
//   3. poses the objects: the state's clip at its time (wrapped for looping states, held at
//      the ends otherwise), blended into the target state's during a cross-fade; channels a
//      layer's clips animate but the current clip does not return to the rest pose.
// Later layers override layer 0 on the channels their clips animate, by their weight.
// At time scale 0 nothing advances and no transition with an exit time fires.
//
// Unknown parameter names and names of the wrong kind log one warning per file and name and
// are otherwise ignored.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimBinding.h"
#include "platform/anim/AnimFile.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class Animator : public ScriptComponent {
public:
    /// Content path of the state-machine file ("anim/guard.yaml"). Scene files load and check
    /// it where they name it; set from code, it is loaded at the next evaluation from the
    /// content directory of the last scene file that named an animation file (else "content").
    std::string controller;
    /// Playback rate of every layer (0 holds the pose; negative counts as 0).
    float speed = 1;

    void setInteger(std::string_view name, int v);
    int getInteger(std::string_view name) const;
    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name) const;
    void setBool(std::string_view name, bool v);
    bool getBool(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);

    /// Name of the layer's current state (the source state during a cross-fade); empty when
    /// there is no such layer or no controller.
    const std::string& currentStateName(int layer = 0) const;
    /// 0 at the state's start, 1 after one play of its clip; grows past 1 (loops count on).
    float normalizedTime(int layer = 0) const;
    bool inTransition(int layer = 0) const;
    /// Jumps to a state by name (no cross-fade), at the given normalised time. False, with a
    /// warning, for an unknown state or layer.
    bool play(std::string_view state, int layer = 0, float normalizedTime = 0);

    // Registry operations (hooks and scripts).
    void SetTrigger(const std::string& name) { setTrigger(name); }
    void ResetTrigger(const std::string& name) { resetTrigger(name); }
    void Play(const std::string& state) { play(state); }

    /// Uses a loaded file (tests and code); null clears. Parameters and states start over.
    void setControllerFile(std::shared_ptr<const AnimFile> file);
    const AnimFile* controllerFile() const { return file_.get(); }
    const std::shared_ptr<const AnimFile>& sharedControllerFile() const { return file_; }
    /// The name of the layer's state being faded to, or empty.
    const std::string& nextStateName(int layer = 0) const;

    /// One evaluation of `dt` game seconds (the animation service calls it every frame).
    void evaluate(float dt);

    void onEnable() override;
    void onDisable() override;
    ~Animator() override;
    static void reflect(TypeBuilder<Animator>& t);

private:
    struct LayerRun {
        int state = 0;
        double time = 0;  // seconds into the state, already scaled by the speeds
        int next = -1;    // state faded to, -1 when not fading
        double nextTime = 0;
        float fade = 0;  // seconds into the cross-fade
        float fadeLength = 0;
    };

    int param(std::string_view name, AnimParamType type, const char* use) const;
    void warn(std::string_view name, const std::string& text) const;
    void startOver();
    void bindTargets();
    bool conditionsHold(const AnimTransition& t) const;
    bool exitReached(const AnimTransition& t, double prevN, double curN) const;
    void fire(LayerRun& run, const AnimLayer& layer, const AnimTransition& t);
    void step(std::size_t layer, double dt);
    void pose();

    std::shared_ptr<const AnimFile> file_;
    std::string loadedPath_;  // `controller` as last loaded, to notice changes from code
    std::vector<double> values_;
    std::vector<LayerRun> runs_;
    AnimBinding binding_;
    std::vector<int> stateClip_;                         // binding clip per layer-major state
    std::vector<std::size_t> layerFirstState_;           // index into stateClip_ per layer
    std::vector<std::vector<unsigned char>> layerMask_;  // channels each layer animates
    AnimPose pose_, layerPose_, fadePose_;
    int slot_ = -1;  // index in the animation service's list
    friend class AnimationSystem;
};

}  // namespace heist
