/*
 * Runs a layered state machine from a controller file and writes the blended result to the object.
 * Game code changes parameters through the setters; evaluate() then loads a newly named controller
 * if needed, moves each layer through step(), and has pose() sample, blend and apply the states.
 * values_ runs parallel to the file's parameters and runs_ to its layers, so both are rebuilt by
 * startOver() whenever the file changes. The binding is dropped at the same time and made again by
 * the next evaluate().
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/anim/AnimLibrary.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace heist {

namespace {
// Gives the name getters something that outlives the call, as they return references.
const std::string kNoName;
}

Animator::~Animator() {
    onDisable();
}

void Animator::onEnable() {
    AnimationSystem::of(engine()).add(*this);
}

void Animator::onDisable() {
    if (slot_ < 0) return;
    // Asks for the service without adding it, so that stopping or destroying a component does not
    // create one.
    if (auto* sys = engine().service<AnimationSystem>()) sys->remove(*this);
    slot_ = -1;
}

// The set is shared by all Animators and the key holds the file, not the object. Two objects with
// the same controller and the same mistake therefore give one warning, which names the object that
// made it first.
void Animator::warn(std::string_view name, const std::string& text) const {
    static std::set<std::string> said;
    std::string key = (file_ ? file_->path : controller) + "\n" + std::string(name) + "\n" + text;
    if (said.insert(key).second) Log::warning("Animator on " + object().path() + ": " + text);
}

// Accepts null, which leaves the Animator without layers, so evaluate() does nothing until another
// file is set.
void Animator::setControllerFile(std::shared_ptr<const AnimFile> file) {
    file_ = std::move(file);
    // Marks the current controller path as loaded, so evaluate() does not replace a file handed in
    // by code with the one the path names.
    if (file_) loadedPath_ = controller.empty() ? file_->path : controller;
    binding_.unbind();
    startOver();
}

void Animator::startOver() {
    values_.clear();
    runs_.clear();
    if (!file_) return;
    // A trigger starts unset whatever value the file declares; other types start at their declared
    // value.
    for (const AnimParam& p : file_->parameters)
        values_.push_back(p.type == AnimParamType::Trigger ? 0 : p.value);
    for (const AnimLayer& l : file_->layers) {
        LayerRun r;
        r.state = l.start;
        runs_.push_back(r);
    }
}

// ---- Parameters ----

int Animator::param(std::string_view name, AnimParamType type, const char* use) const {
    if (!file_) {
        warn(name, std::string(use) + " '" + std::string(name) + "': no controller is loaded");
        return -1;
    }
    int i = file_->parameterIndex(name);
    if (i < 0) {
        warn(name, file_->path + " has no parameter '" + std::string(name) + "'");
        return -1;
    }
    AnimParamType actual = file_->parameters[static_cast<std::size_t>(i)].type;
    if (actual != type) {
        warn(name, std::string(use) + " '" + std::string(name) + "': " + file_->path +
                       " declares it as type " + std::string(animParamTypeName(actual)));
        return -1;
    }
    return i;
}

void Animator::setInteger(std::string_view name, int v) {
    int i = param(name, AnimParamType::Int, "setInteger");
    if (i >= 0) values_[static_cast<std::size_t>(i)] = v;
}
int Animator::getInteger(std::string_view name) const {
    int i = param(name, AnimParamType::Int, "getInteger");
    return i < 0 ? 0 : static_cast<int>(values_[static_cast<std::size_t>(i)]);
}
void Animator::setFloat(std::string_view name, float v) {
    int i = param(name, AnimParamType::Float, "setFloat");
    // A NaN or infinity is stored as 0, so conditionsHold() does not compare against one.
    if (i >= 0) values_[static_cast<std::size_t>(i)] = std::isfinite(v) ? v : 0.f;
}
float Animator::getFloat(std::string_view name) const {
    int i = param(name, AnimParamType::Float, "getFloat");
    return i < 0 ? 0.f : static_cast<float>(values_[static_cast<std::size_t>(i)]);
}
void Animator::setBool(std::string_view name, bool v) {
    int i = param(name, AnimParamType::Bool, "setBool");
    if (i >= 0) values_[static_cast<std::size_t>(i)] = v ? 1 : 0;
}
bool Animator::getBool(std::string_view name) const {
    int i = param(name, AnimParamType::Bool, "getBool");
    return i >= 0 && values_[static_cast<std::size_t>(i)] != 0;
}
// The value stays 1 until a transition that tests it fires or resetTrigger() clears it, so setting
// it twice before then counts once.
void Animator::setTrigger(std::string_view name) {
    int i = param(name, AnimParamType::Trigger, "setTrigger");
    if (i >= 0) values_[static_cast<std::size_t>(i)] = 1;
}
void Animator::resetTrigger(std::string_view name) {
    int i = param(name, AnimParamType::Trigger, "resetTrigger");
    if (i >= 0) values_[static_cast<std::size_t>(i)] = 0;
}

// ---- States ----

const std::string& Animator::currentStateName(int layer) const {
    if (!file_ || layer < 0 || layer >= static_cast<int>(runs_.size())) return kNoName;
    const auto l = static_cast<std::size_t>(layer);
    return file_->layers[l].states[static_cast<std::size_t>(runs_[l].state)].name;
}

const std::string& Animator::nextStateName(int layer) const {
    if (!file_ || layer < 0 || layer >= static_cast<int>(runs_.size())) return kNoName;
    const auto l = static_cast<std::size_t>(layer);
    if (runs_[l].next < 0) return kNoName;
    return file_->layers[l].states[static_cast<std::size_t>(runs_[l].next)].name;
}

// Not wrapped at the end of a loop: 3 seconds into a state of length 2 gives 1.5, halfway through
// the second round.
float Animator::normalizedTime(int layer) const {
    if (!file_ || layer < 0 || layer >= static_cast<int>(runs_.size())) return 0;
    const auto l = static_cast<std::size_t>(layer);
    const AnimState& s = file_->layers[l].states[static_cast<std::size_t>(runs_[l].state)];
    return static_cast<float>(runs_[l].time / s.length());
}

bool Animator::inTransition(int layer) const {
    if (!file_ || layer < 0 || layer >= static_cast<int>(runs_.size())) return false;
    return runs_[static_cast<std::size_t>(layer)].next >= 0;
}

// Jumps without a fade and drops any cross-fade under way; parameters and set triggers are left
// alone. The new pose appears with the next evaluate().
bool Animator::play(std::string_view state, int layer, float nt) {
    if (!file_ || layer < 0 || layer >= static_cast<int>(runs_.size())) {
        warn(state, "play '" + std::string(state) + "': no layer " + std::to_string(layer) +
                        (file_ ? " in " + file_->path : std::string(" (no controller is loaded)")));
        return false;
    }
    const auto l = static_cast<std::size_t>(layer);
    const AnimLayer& lay = file_->layers[l];
    int idx = lay.stateIndex(state);
    if (idx < 0) {
        warn(state, "play: no state '" + std::string(state) + "' in layer '" + lay.name + "' of " +
                        file_->path);
        return false;
    }
    LayerRun& r = runs_[l];
    r.state = idx;
    // The start is given in state lengths, so 0.5 in a state of length 2 begins at 1 second.
    // Negative or non-finite values begin at 0.
    r.time = (std::isfinite(nt) ? std::max(nt, 0.f) : 0.f) *
             lay.states[static_cast<std::size_t>(idx)].length();
    r.next = -1;
    r.fade = r.fadeLength = 0;
    return true;
}

// ---- Evaluation ----

bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        const double v = values_[static_cast<std::size_t>(c.param)];
        bool ok = false;
        switch (c.op) {
            case AnimCondition::Op::Equals:
                ok = v == c.threshold;
                break;
            case AnimCondition::Op::NotEquals:
                ok = v != c.threshold;
                break;
            case AnimCondition::Op::Greater:
                ok = v > c.threshold;
                break;
            case AnimCondition::Op::Less:
                ok = v < c.threshold;
                break;
            case AnimCondition::Op::IsTrue:
                ok = v != 0;
                break;
            case AnimCondition::Op::IsFalse:
                ok = v == 0;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// prevN and curN are the state's time before and after this step, in state lengths. A negative
// exit time means there is no exit point to wait for.
bool Animator::exitReached(const AnimTransition& t, double prevN, double curN) const {
    if (t.exitTime < 0) return true;
    const double e = t.exitTime;
    if (curN < e) return false;
    // From 1 upward the point is passed once and then stays reached, so the transition can fire in
    // any later frame in which its conditions hold.
    if (e >= 1) return true;
    // Below 1 the exit point comes round once per loop: it holds in the frame that passes it.
    return curN > prevN && std::floor(curN - e) > std::floor(prevN - e);
}

// Starts a transition whose conditions were just found to hold. Only the triggers it tests are
// used up; others stay set for later transitions.
void Animator::fire(LayerRun& run, const AnimLayer& layer, const AnimTransition& t) {
    for (const AnimCondition& c : t.conditions)
        if (file_->parameters[static_cast<std::size_t>(c.param)].type == AnimParamType::Trigger)
            values_[static_cast<std::size_t>(c.param)] = 0;
    // An offset of 0.25 into a state of length 2 starts it at 0.5 seconds.
    const double start = t.offset * layer.states[static_cast<std::size_t>(t.to)].length();
    // Without a duration the switch is immediate, and next stays below 0 because that is what
    // marks a layer as not fading.
    if (t.duration <= 0) {
        run.state = t.to;
        run.time = start;
        run.next = -1;
        return;
    }
    run.next = t.to;
    run.nextTime = start;
    run.fade = 0;
    run.fadeLength = t.duration;
}

// Moves one layer on by dt and starts at most one transition. While a fade runs, both states
// advance at their own speeds and no transition is tested, so a trigger set meanwhile waits until
// the fade is over.
void Animator::step(std::size_t l, double dt) {
    const AnimLayer& layer = file_->layers[l];
    LayerRun& run = runs_[l];
    const AnimState& cur = layer.states[static_cast<std::size_t>(run.state)];
    const double prevN = run.time / cur.length();
    run.time += dt * cur.speed;
    if (run.next >= 0) {
        run.nextTime += dt * layer.states[static_cast<std::size_t>(run.next)].speed;
        // Fade time follows the Animator's scaled dt but not the speed of either state.
        run.fade += static_cast<float>(dt);
        if (run.fade >= run.fadeLength) {
            run.state = run.next;
            run.time = run.nextTime;
            run.next = -1;
            run.fade = run.fadeLength = 0;
        }
        // Also taken in the step that ends the fade, so the new state's transitions are first
        // tested in the next one.
        return;
    }
    const double curN = run.time / cur.length();
    // These come before the state's own transitions, and within each list the first match wins, so
    // the order in the file sets priority.
    for (const AnimTransition& t : layer.anyTransitions) {
        // Without this, a transition whose conditions keep holding would restart its own target
        // state again and again.
        if (t.to == run.state && !t.toSelf) continue;
        if (conditionsHold(t) && exitReached(t, prevN, curN)) {
            fire(run, layer, t);
            return;
        }
    }
    for (const AnimTransition& t : layer.transitions[static_cast<std::size_t>(run.state)])
        if (conditionsHold(t) && exitReached(t, prevN, curN)) {
            fire(run, layer, t);
            return;
        }
}

// Fills stateClip_, a flat list over the states of all layers, with layerFirstState_ giving each
// layer's offset. Layers of 3 and 2 states start at 0 and 3, so state 1 of the second layer sits
// at 4.
void Animator::bindTargets() {
    std::vector<const AnimClip*> clips;
    stateClip_.clear();
    layerFirstState_.clear();
    for (const AnimLayer& l : file_->layers) {
        layerFirstState_.push_back(stateClip_.size());
        for (const AnimState& s : l.states) {
            stateClip_.push_back(-1);
            // States may share a clip, which is then bound once.
            if (s.clip && std::find(clips.begin(), clips.end(), s.clip) == clips.end())
                clips.push_back(s.clip);
        }
    }
    // Clip indices and channels come from the binding, so the masks have to wait for a second pass
    // over the states in the same order.
    binding_.bind(object(), clips, file_->path);
    layerMask_.assign(file_->layers.size(), {});
    std::size_t k = 0;
    for (std::size_t li = 0; li < file_->layers.size(); ++li) {
        auto& mask = layerMask_[li];
        mask.assign(binding_.channels().size(), 0);
        for (const AnimState& s : file_->layers[li].states) {
            int ci = binding_.clipIndex(s.clip);
            stateClip_[k++] = ci;
            if (ci < 0) continue;
            auto m = binding_.clipChannels(ci);
            // The mask collects the channels of every clip in the layer, not just the one playing,
            // so it stays the same when the state changes.
            for (std::size_t i = 0; i < mask.size(); ++i) mask[i] |= m[i];
        }
    }
}

// Builds the whole result in pose_ and applies it once at the end. The first layer is sampled
// straight into pose_, and its weight is not read; each later layer is built in layerPose_ and
// blended over what lies below, limited to its own channels.
void Animator::pose() {
    binding_.restPose(pose_);
    for (std::size_t l = 0; l < runs_.size(); ++l) {
        const AnimLayer& layer = file_->layers[l];
        const LayerRun& run = runs_[l];
        AnimPose& out = l == 0 ? pose_ : layerPose_;
        if (l > 0) binding_.restPose(layerPose_);
        auto sampleState = [&](int state, double time, AnimPose& into) {
            const AnimState& s = layer.states[static_cast<std::size_t>(state)];
            int ci = stateClip_[layerFirstState_[l] + static_cast<std::size_t>(state)];
            // A state without a bound clip leaves the rest pose that was put there beforehand.
            if (ci >= 0) binding_.sample(ci, clipTime(*s.clip, time, s.loop), into);
        };
        sampleState(run.state, run.time, out);
        if (run.next >= 0) {
            binding_.restPose(fadePose_);
            sampleState(run.next, run.nextTime, fadePose_);
            // A fade 0.1 seconds into a length of 0.4 gives the next state a weight of 0.25.
            float w = run.fadeLength > 0 ? std::clamp(run.fade / run.fadeLength, 0.f, 1.f) : 1.f;
            binding_.blend(out, fadePose_, w, &layerMask_[l]);
        }
        if (l > 0) binding_.blend(pose_, layerPose_, layer.weight, &layerMask_[l]);
    }
    binding_.apply(pose_);
}

void Animator::evaluate(float dt) {
    if (!controller.empty() && controller != loadedPath_) {
        // Set from code since the last load: look it up where the scene content lives.
        loadedPath_ = controller;
        // loadedPath_ is set before the load, so a path that fails is reported once and not tried
        // again every frame.
        const auto& e = AnimLibrary::global().load(AnimLibrary::global().contentDir(), controller);
        for (const auto& f : e.faults) Log::error("Animator on " + object().path() + ": " + f);
        if (e.file && !e.file->isController())
            Log::error("Animator on " + object().path() + ": " + controller +
                       " has no layers (a clip file belongs on an AnimationPlayer)");
        setControllerFile(e.file && e.file->isController() ? e.file : nullptr);
        loadedPath_ = controller;
    }
    if (!file_ || runs_.empty()) return;
    if (!binding_.bound()) bindTargets();
    // A dt or speed of 0 still steps and poses, so a transition without an exit time can fire
    // while time stands still.
    const double scaled = static_cast<double>(std::max(dt, 0.f)) *
                          static_cast<double>(std::isfinite(speed) ? std::max(speed, 0.f) : 0.f);
    // Layers step in file order and share values_, so a trigger used by one layer is already
    // cleared when a later layer tests it in the same frame.
    for (std::size_t l = 0; l < runs_.size(); ++l) step(l, scaled);
    pose();
}

// ---- Registry ----

void Animator::reflect(TypeBuilder<Animator>& t) {
    t.fieldWith("controller", "animation file",
                [](Animator& a, const DataNode& n, LoadContext& ctx) {
                    // A null node or an empty path means no controller and counts as success. A
                    // value that is not a string fails before anything is changed.
                    std::string path;
                    if (n.isNull()) {
                        a.controller.clear();
                        a.setControllerFile(nullptr);
                        return true;
                    }
                    if (!detail::decodeString(n, path, ctx)) return false;
                    a.controller = path;
                    // Recorded before the load, so evaluate() does not load the same path again,
                    // even if it fails here.
                    a.loadedPath_ = path;
                    if (path.empty()) {
                        a.setControllerFile(nullptr);
                        return true;
                    }
                    AnimLibrary& lib = AnimLibrary::global();
                    lib.setContentDir(ctx.contentDir());
                    const auto& e = lib.load(ctx.contentDir(), path);
                    for (const auto& f : e.faults) ctx.error(n, f);
                    if (!e.file) {
                        // A failed load also drops the controller set before, so the old one does
                        // not go on running under the new path.
                        a.setControllerFile(nullptr);
                        return false;
                    }
                    if (!e.file->isController()) {
                        ctx.error(n, path +
                                         " has no layers (a clip file belongs on an "
                                         "AnimationPlayer)");
                        a.setControllerFile(nullptr);
                        return false;
                    }
                    a.setControllerFile(e.file);
                    return true;
                })
        .field("speed", &Animator::speed)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger)
        .op("Play", &Animator::Play);
}

}  // namespace heist
