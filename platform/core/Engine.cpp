/*
 * Runs the frame loop and keeps the scene tree, from object creation to delayed destruction and
 * scene switches. A step advances the clock, gives new components their first frame, then runs
 * physics, updates, routines, late updates, rendering and GUI, and ends with destruction and any
 * scene switch that is due. Components sit in one dispatch list per kind of frame callback while
 * they are active, enabled and started. Removal leaves an empty slot and destruction waits in a
 * queue, so callbacks may change the scene while it is being walked. Objects hang under one of
 * three holders: the scene, the persistent set, or an inactive limbo for building.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/core/Fatal.h"
#include "platform/core/Log.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/UnhandledException.h"

namespace heist {

namespace {
Engine* gCurrent = nullptr;
// An asynchronous load moves on one stage at the end of a frame, so it spans four frame ends.
constexpr int kAsyncStages = 4;
// Indexed by dispatch list number, so the order must match the list constants.
constexpr const char* kListNames[] = {"update", "late update", "physics step", "GUI",
                                      "debug drawing"};
}  // namespace

Engine* Engine::current() {
    return gCurrent;
}

Engine::Engine()
    : settings_(std::make_unique<MemorySettingsStore>()),
      device_(std::make_unique<HeadlessDevice>()),
      routines_(std::make_unique<RoutineScheduler>()) {
    // Engines nest like a stack: each remembers the one before it and the destructor puts that one
    // back, so they should be destroyed in reverse order of creation.
    previous_ = gCurrent;
    gCurrent = this;
    // Holders are built directly because createObject needs an existing scene root to hang objects
    // on. The holder flag also makes destroy() ignore them.
    auto makeHolder = [this](const char* name, bool active) {
        auto o = std::make_shared<SceneObject>(SceneObject::Private{}, *this, name);
        o->isHolder_ = true;
        o->activeSelf_ = active;
        o->activeInHierarchy_ = active;
        return o;
    };
    sceneRoot_ = makeHolder("<scene>", true);
    persistentRoot_ = makeHolder("<persistent>", true);
    persistentRoot_->isPersistentHolder_ = true;
    // Limbo is inactive, so components built under it are not created or enabled until their
    // objects move elsewhere.
    limbo_ = makeHolder("<limbo>", false);
}

Engine::~Engine() {
    // Tear down in lifecycle order so components see their disable and destroy calls.
    for (auto* holder : {sceneRoot_.get(), persistentRoot_.get(), limbo_.get()}) {
        auto kids = holder->children_;
        for (auto& k : kids) destroy(k.get());
    }
    for (auto& c : pendingComponentDestroy_) c->destroyed_ = true;
    // Runs the queued disable and destroy callbacks now, while services and the routine scheduler
    // still exist.
    endOfFrame();
    services_.clear();
    routines_.reset();
    gCurrent = previous_;
}

void Engine::setTimeScale(float s) {
    // Negative scales become 0, a full freeze. Setting the current value again returns early and
    // leaves no trace line.
    float v = s < 0 ? 0 : s;
    if (v == time_.timeScale) return;
    time_.timeScale = v;
    // A freeze or a slow-motion is something a player sees: the headless run reports it.
    char text[48];
    std::snprintf(text, sizeof text, "time scale %g", static_cast<double>(v));
    Log::trace(text);
}

// ---- Frame ----

void Engine::callSafely(ScriptComponent& c, void (ScriptComponent::*hook)(), const char* what) {
    // One component's exception must not stop the calls owed to others. Callers update their state
    // flags before calling, so a throw does not leave a lifecycle step half recorded.
    try {
        (c.*hook)();
    } catch (...) {
        reportUnhandledException(std::string(what) + " of " + c.type().name + " on " +
                                 c.object().path());
    }
}

template <class Fn>
void Engine::dispatch(int list, Fn&& fn) {
    // One try block around the whole walk (free while nothing throws); a throwing component
    // is reported and the walk goes on with the next one.
    DispatchList& l = lists_[list];
    // The size is fixed at the start, so components added during the walk wait for the next one.
    // Removal only empties slots, so the list does not shrink under the loop.
    const std::size_t n = l.items.size();
    std::size_t i = 0;
    while (i < n) {
        try {
            for (; i < n; ++i)
                if (ScriptComponent* c = l.items[i]) fn(*c);
        } catch (...) {
            // The index lives outside the try block and still names the slot that threw. The slot
            // is read again because the callback may have emptied it, and stepping past it keeps
            // the same call from repeating forever.
            if (ScriptComponent* c = l.items[i])
                reportUnhandledException(std::string(kListNames[list]) + " of " + c->type().name +
                                         " on " + c->object().path());
            ++i;
        }
    }
    // Slots may move only after the walk; closing gaps earlier would make it skip components.
    if (l.holes) compact(l, list);
}

void Engine::step(double realDelta) {
    // A frame inside a frame would walk dispatch lists that the outer frame is walking.
    if (inFrame_) HEIST_FATAL("Engine::step called from inside a frame");
    Engine* outer = gCurrent;
    gCurrent = this;
    inFrame_ = true;

    // The clamp turns a negative delta into 0 and keeps a long stall from becoming one huge frame.
    float dt = static_cast<float>(std::clamp(realDelta, 0.0, static_cast<double>(Time::maxDelta)));
    ++time_.frame;
    time_.realDelta = dt;
    time_.realTime += dt;
    // Only game time is scaled: at scale 0.5 a real delta of 0.1 adds 0.1 to real time and 0.05 to
    // game time.
    time_.delta = dt * time_.timeScale;
    time_.gameTime += time_.delta;
    // The first frame seeds the average; later ones move it a fifth of the way to the new delta,
    // so 0.02 followed by 0.03 gives 0.022.
    time_.smoothDelta = time_.frame == 1
                            ? time_.delta
                            : time_.smoothDelta + 0.2f * (time_.delta - time_.smoothDelta);
    time_.realSinceSceneLoad = time_.realTime - time_.sceneLoadedAt;
    time_.sinceSceneLoad = time_.gameTime - time_.sceneLoadedAtGame;
    routines_->setClock(time_.gameTime, time_.realTime, time_.frame);

    for (auto* s : serviceOrder_) s->beginFrame();

    // Comes before physics and updates, so a component sees its first-frame call before any of its
    // frame callbacks.
    runFirstFrames();

    physicsAccumulator_ += time_.delta;
    int steps = 0;
    // Physics runs in fixed steps and carries the remainder over: with a step of 0.02, a delta of
    // 0.05 runs two steps and keeps 0.01. The small tolerance stops rounding error from delaying a
    // step that is due.
    while (physicsAccumulator_ + 1e-7 >= Time::fixedStep && steps < maxPhysicsSteps) {
        dispatch(kPhysicsStepList, [](ScriptComponent& c) { c.onPhysicsStep(); });
        for (auto* s : serviceOrder_) s->physicsStep(Time::fixedStep);
        physicsAccumulator_ -= Time::fixedStep;
        ++steps;
    }
    // When the step limit is hit with more than a step still owed, the backlog is dropped, or slow
    // frames would pile up ever more physics work.
    if (steps == maxPhysicsSteps && physicsAccumulator_ > Time::fixedStep) physicsAccumulator_ = 0;

    dispatch(kUpdateList, [](ScriptComponent& c) { c.onUpdate(); });
    // Routines resume between update and late update, so late updates see what they changed. The
    // third argument tells the scheduler that game time is frozen.
    routines_->resume(time_.gameTime, time_.realTime, time_.timeScale == 0.f, time_.frame);
    for (auto* s : serviceOrder_) s->beforeLateUpdate();
    dispatch(kLateUpdateList, [](ScriptComponent& c) { c.onLateUpdate(); });
    for (auto* s : serviceOrder_) s->endUpdate();

    for (auto* s : serviceOrder_) s->render();
    for (auto* s : serviceOrder_) s->beforeGui();
    dispatch(kGuiList, [](ScriptComponent& c) { c.onGui(); });
    if (debugView) dispatch(kDrawDebugList, [](ScriptComponent& c) { c.onDrawDebug(); });
    for (auto* s : serviceOrder_) s->afterGui();

    endOfFrame();
    // Input turns over last, after destruction and scene switching, so callbacks run there still
    // belong to this frame's input.
    input_.newFrame();
    inFrame_ = false;
    gCurrent = outer ? outer : this;
}

void Engine::runFirstFrames() {
    if (pendingFirstFrame_.empty()) return;
    std::vector<Ref<ScriptComponent>> batch;
    // The swap leaves an empty queue, so components enabled by these callbacks wait for the next
    // frame and the loop's vector is not changed under it.
    batch.swap(pendingFirstFrame_);
    for (auto& r : batch) {
        ScriptComponent* c = r.get();
        if (!c) continue;
        // Cleared even when the component is no longer running, so that enabling it again can
        // queue it anew.
        c->startQueued_ = false;
        if (!c->runningNow_ || c->started_) continue;
        c->started_ = true;
        // Components join their dispatch lists here and not on enable, which keeps updates from
        // arriving before the first frame. Joining before the callback means that a component
        // disabling itself in it is removed properly.
        for (int l = 0; l < kFrameListCount; ++l)
            if (c->callbacks_ & (1u << l)) addTo(l, *c);
        callSafely(*c, &ScriptComponent::onFirstFrame, "first frame");
    }
}

void Engine::addTo(int list, ScriptComponent& c) {
    // A slot of -1 means not listed, so a second add does nothing and a component is called once
    // per walk.
    if (c.listSlot_[list] >= 0) return;
    c.listSlot_[list] = static_cast<int>(lists_[list].items.size());
    lists_[list].items.push_back(&c);
}

void Engine::removeFrom(int list, ScriptComponent& c) {
    int slot = c.listSlot_[list];
    if (slot < 0) return;
    // The slot is emptied, not erased, because erasing would shift the entries behind it and spoil
    // both their stored slots and a walk in progress.
    lists_[list].items[static_cast<std::size_t>(slot)] = nullptr;
    ++lists_[list].holes;
    c.listSlot_[list] = -1;
}

void Engine::compact(DispatchList& l, int list) {
    // Live entries slide forward in their old order and learn their new slots: A, null, C becomes
    // A, C, and C's slot goes from 2 to 1.
    std::size_t w = 0;
    for (std::size_t r = 0; r < l.items.size(); ++r) {
        ScriptComponent* c = l.items[r];
        if (!c) continue;
        c->listSlot_[list] = static_cast<int>(w);
        l.items[w++] = c;
    }
    l.items.resize(w);
    l.holes = 0;
}

void Engine::refreshComponent(ScriptComponent& c) {
    if (c.destroyed()) return;
    SceneObject& o = *c.object_;
    if (o.activeInHierarchy_ && !c.created_) {
        // Set before the call, so a refresh triggered from inside onCreate does not create the
        // component twice.
        c.created_ = true;
        callSafely(c, &ScriptComponent::onCreate, "creation");
        // onCreate may destroy the component or deactivate its object, in which case enabling must
        // not follow.
        if (c.destroyed() || !o.activeInHierarchy_) return;
    }
    bool should = o.activeInHierarchy_ && c.enabled_;
    if (should && !c.runningNow_) {
        c.runningNow_ = true;
        // A component that has already started rejoins its lists at once; a new one must first
        // pass through runFirstFrames.
        if (c.started_) {
            for (int l = 0; l < kFrameListCount; ++l)
                if (c.callbacks_ & (1u << l)) addTo(l, c);
        } else if (!c.startQueued_) {
            // Keeps a component that is switched off and on again before the next frame from being
            // queued twice.
            c.startQueued_ = true;
            pendingFirstFrame_.emplace_back(&c);
        }
        callSafely(c, &ScriptComponent::onEnable, "enable");
    } else if (!should && c.runningNow_) {
        c.runningNow_ = false;
        // The lists are left before the callback runs, and the flag above is already cleared, so a
        // nested refresh does not disable it again.
        for (int l = 0; l < kFrameListCount; ++l) removeFrom(l, c);
        callSafely(c, &ScriptComponent::onDisable, "disable");
    }
}

// ---- Objects ----

SceneObject* Engine::createObject(std::string name, SceneObject* parent) {
    auto o = std::make_shared<SceneObject>(SceneObject::Private{}, *this, std::move(name));
    // An object without a parent goes under the scene root. The parent's child list shares
    // ownership, so the returned pointer is only borrowed.
    SceneObject* holder = parent ? parent : sceneRoot_.get();
    o->parent_ = holder;
    holder->children_.push_back(o);
    o->activeInHierarchy_ = holder->activeInHierarchy_;
    return o.get();
}

// Marks the whole subtree at once, so searches skip it and its frame callbacks stop in mid-frame.
// The disable and destroy callbacks wait for finishDestroy.
void Engine::markDestroyed(SceneObject& o) {
    o.destroyed_ = true;
    for (auto& c : o.components_) {
        c->stopAllRoutines();
        for (int l = 0; l < kFrameListCount; ++l) removeFrom(l, *c);
    }
    for (auto& ch : o.children_) markDestroyed(*ch);
}

void Engine::destroy(SceneObject* object) {
    // An object that is already marked is not queued again, so its callbacks run once.
    if (!object || object->destroyed_ || object->isHolder_) return;
    markDestroyed(*object);
    // The queue shares ownership, so the object outlives the rest of the frame even if its parent
    // lets go of it.
    pendingDestroy_.push_back(object->shared_from_this());
}

void Engine::destroy(ScriptComponent* component) {
    if (!component || component->destroyed()) return;
    component->destroyed_ = true;
    component->stopAllRoutines();
    for (int l = 0; l < kFrameListCount; ++l) removeFrom(l, *component);
    pendingComponentDestroy_.push_back(component->shared_from_this());
}

void Engine::finishDestroy(SceneObject& o) {
    // Children finish before their parent, and the copy guards the loop against callbacks that
    // change the child list.
    auto kids = o.children_;
    for (auto& ch : kids) finishDestroy(*ch);
    for (auto& c : o.components_) {
        if (c->runningNow_) {
            c->runningNow_ = false;
            callSafely(*c, &ScriptComponent::onDisable, "disable");
        }
        // A component that was never created, such as one on an object that stayed inactive, gets
        // no destroy call.
        if (c->created_) callSafely(*c, &ScriptComponent::onDestroy, "destruction");
    }
}

void Engine::endOfFrame() {
    // Destruction callbacks may destroy more; loop until settled.
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        std::vector<std::shared_ptr<ScriptComponent>> comps;
        comps.swap(pendingComponentDestroy_);
        for (auto& c : comps) {
            if (c->runningNow_) {
                c->runningNow_ = false;
                callSafely(*c, &ScriptComponent::onDisable, "disable");
            }
            if (c->created_) callSafely(*c, &ScriptComponent::onDestroy, "destruction");
            SceneObject* o = c->object_;
            // Detached only after its callbacks, which may still need their object; the batch
            // keeps the component alive until then.
            std::erase(o->components_, c);
        }
        finishPendingObjects();
    }
    if (asyncLoad_) advanceAsyncLoad();
    if (pendingScene_ >= 0) {
        int idx = pendingScene_;
        // Cleared before the switch, so a load requested while the new scene wakes is kept for the
        // end of the next frame.
        pendingScene_ = -1;
        switchScene(idx);
    }
}

void Engine::keepAcrossLoads(SceneObject* object) {
    if (!object || object->destroyed_) return;
    // Only whole trees move, so the call climbs to the topmost object and keeps everything below
    // it as well.
    SceneObject* root = object;
    while (root->parent()) root = root->parent();
    if (root->parent_ == persistentRoot_.get()) return;
    // Holds a share of the object while it belongs to neither list; otherwise the erase could free
    // it.
    std::shared_ptr<SceneObject> self = root->shared_from_this();
    if (root->parent_) std::erase(root->parent_->children_, self);
    root->parent_ = persistentRoot_.get();
    persistentRoot_->children_.push_back(self);
    root->refreshHierarchyActive(true);
}

std::vector<SceneObject*> Engine::sceneRoots() const {
    std::vector<SceneObject*> out;
    for (auto& c : sceneRoot_->children_)
        if (!c->destroyed_) out.push_back(c.get());
    return out;
}

std::vector<SceneObject*> Engine::persistentRoots() const {
    std::vector<SceneObject*> out;
    for (auto& c : persistentRoot_->children_)
        if (!c->destroyed_) out.push_back(c.get());
    return out;
}

namespace {
template <class Pred>
SceneObject* findFirst(const SceneObject& o, Pred& pred) {
    // Searches depth first and tests a parent before its children, so the first match in hierarchy
    // order wins. A destroyed object hides its whole subtree.
    for (auto& ch : o.children()) {
        if (ch->destroyed()) continue;
        if (pred(*ch)) return ch.get();
        if (SceneObject* f = findFirst(*ch, pred)) return f;
    }
    return nullptr;
}
}  // namespace

SceneObject* Engine::findByName(std::string_view name) const {
    auto pred = [name](const SceneObject& o) { return o.activeInHierarchy() && o.name() == name; };
    if (SceneObject* f = findFirst(*sceneRoot_, pred)) return f;
    return findFirst(*persistentRoot_, pred);
}

void Engine::indexTag(SceneObject& o) {
    if (o.tag() == "Untagged") return;
    auto& list = tagged_[o.tag()];
    // Old entries stay when an object changes its tag, so one that returns to an earlier tag may
    // still be listed; findAllWithTag drops the stale ones.
    for (const auto& r : list)
        if (r.get() == &o) return;
    list.emplace_back(&o);
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return out;
    // Drop what was destroyed or has taken another tag since.
    std::erase_if(it->second, [tag](const Ref<SceneObject>& r) {
        const SceneObject* o = r.get();
        return !o || o->tag() != tag;
    });
    for (const auto& r : it->second)
        if (SceneObject* o = r.get(); o->activeInHierarchy() && !o->isHolder_) out.push_back(o);
    // Hierarchy order, as a walk of the tree would find them (scene first, then persistent).
    std::sort(out.begin(), out.end(), [](const SceneObject* a, const SceneObject* b) {
        return SceneObject::precedes(*a, *b);
    });
    return out;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
    // The full sorted list is needed because the index keeps the order of tagging, not hierarchy
    // order.
    std::vector<SceneObject*> all = findAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

SceneObject* Engine::findByPath(std::string_view path) const {
    if (path.starts_with('/')) path.remove_prefix(1);
    // Splits off the root's name: /A/B/C looks for a root A and then for B/C below it.
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (const auto* holder : {sceneRoot_.get(), persistentRoot_.get()})
        for (auto& r : holder->children_)
            if (!r->destroyed_ && r->name_ == first) {
                // Root names may repeat, so a root that lacks the rest of the path does not end
                // the search. Roots match whether active or not.
                if (SceneObject* f = rest.empty() ? r.get() : r->find(rest)) return f;
            }
    return nullptr;
}

ScriptComponent* Engine::findComponent(std::string_view typeName) const {
    ScriptComponent* found = nullptr;
    // Only running components count. The match is passed out through found because findFirst
    // returns the object.
    auto pred = [&](const SceneObject& o) {
        if (!o.activeInHierarchy()) return false;
        for (auto& c : o.components())
            if (c->running() && c->type().name == typeName) {
                found = c.get();
                return true;
            }
        return false;
    };
    if (findFirst(*sceneRoot_, pred)) return found;
    if (findFirst(*persistentRoot_, pred)) return found;
    return nullptr;
}

// ---- Scenes ----

void Engine::setSceneProvider(std::unique_ptr<SceneProvider> provider) {
    provider_ = std::move(provider);
}

std::string Engine::activeSceneName() const {
    return (provider_ && activeScene_ >= 0) ? provider_->sceneName(activeScene_) : std::string();
}

bool Engine::loadScene(int index) {
    if (!provider_ || index < 0 || index >= provider_->sceneCount()) {
        Log::error("load scene: no scene with build index " + std::to_string(index));
        return false;
    }
    // Only notes the request; a later call before the frame ends replaces it.
    pendingScene_ = index;
    if (asyncLoad_) {
        // Callers may still hold the handle, so it is marked finished and failed before the engine
        // lets go of it.
        asyncLoad_->failed_ = true;  // superseded by the synchronous load
        asyncLoad_->done_ = true;
        asyncLoad_.reset();
    }
    // Outside a frame (a script action, a click from the window) the switch waits for the end
    // of the next frame too: the caller may be a component of the scene being replaced.
    return true;
}

bool Engine::loadScene(std::string_view name) {
    int idx = provider_ ? provider_->sceneIndex(name) : -1;
    if (idx < 0) {
        Log::error("load scene: no scene named '" + std::string(name) + "'");
        return false;
    }
    return loadScene(idx);
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(int index) {
    if (!provider_ || index < 0 || index >= provider_->sceneCount()) {
        Log::error("load scene: no scene with build index " + std::to_string(index));
        return nullptr;
    }
    if (asyncLoad_) {
        asyncLoad_->failed_ = true;
        asyncLoad_->done_ = true;
    }
    asyncLoad_ = std::make_shared<AsyncLoad>();
    asyncLoad_->index_ = index;
    return asyncLoad_;
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(std::string_view name) {
    int idx = provider_ ? provider_->sceneIndex(name) : -1;
    if (idx < 0) {
        Log::error("load scene: no scene named '" + std::string(name) + "'");
        return nullptr;
    }
    return loadSceneAsync(idx);
}

void Engine::advanceAsyncLoad() {
    // Progress rises by a stage at the end of each frame; at 1 the scene switches at the end
    // of that same frame and the load reads as done from the next frame on.
    AsyncLoad& l = *asyncLoad_;
    ++l.stage_;
    // Progress reads 0.25, 0.5, 0.75 and then 1.
    l.progress_ = std::min(1.f, static_cast<float>(l.stage_) / kAsyncStages);
    if (l.stage_ >= kAsyncStages) {
        std::shared_ptr<AsyncLoad> done = asyncLoad_;
        // Released before the switch, so a component of the new scene can start a load of its own
        // without it being wiped afterwards. The local copy keeps the handle alive.
        asyncLoad_.reset();
        switchScene(done->index_);
        done->done_ = true;
    }
}

bool Engine::loadSceneNow(int index) {
    if (!provider_ || index < 0 || index >= provider_->sceneCount()) {
        Log::error("load scene: no scene with build index " + std::to_string(index));
        return false;
    }
    // The switch happens inside the call, so pointers to objects of the old scene must not be used
    // afterwards.
    switchScene(index);
    return true;
}

void Engine::clearScene() {
    // Only the scene root is emptied; persistent objects live on.
    auto kids = sceneRoot_->children_;
    for (auto& k : kids) destroy(k.get());
    // Run the destruction now: the new scene must not meet the old one.
    finishPendingObjects();
}

void Engine::finishPendingObjects() {
    std::vector<std::shared_ptr<SceneObject>> objs;
    objs.swap(pendingDestroy_);
    for (auto& o : objs) {
        // Callbacks run while the object is still attached to its parent, so its path can still be
        // read.
        finishDestroy(*o);
        if (o->parent_) std::erase(o->parent_->children_, o);
        o->parent_ = nullptr;
    }
}

void Engine::switchScene(int index) {
    // Services hear of the change while the old scene is still whole.
    for (auto* s : serviceOrder_) s->sceneUnloading();
    clearScene();
    activeScene_ = index;
    // The load times are reset before the build, so components waking in the new scene count from
    // zero.
    time_.sceneLoadedAt = time_.realTime;
    time_.sceneLoadedAtGame = time_.gameTime;
    time_.realSinceSceneLoad = 0;
    time_.sinceSceneLoad = 0;
    // Build under the inactive scene holder so every object exists before any component wakes;
    // then one activation pass runs the creation and enable calls in hierarchy order.
    sceneRoot_->activeSelf_ = false;
    sceneRoot_->activeInHierarchy_ = false;
    bool ok = provider_->build(index, *this, *sceneRoot_);
    if (!ok) {
        Log::error("scene '" + provider_->sceneName(index) + "' failed to load; it is left empty");
        noteFault("scene '" + provider_->sceneName(index) + "' failed to load");
    }
    // The holder is switched on again even after a failed build, or objects added later would stay
    // inactive.
    sceneRoot_->activeSelf_ = true;
    sceneRoot_->refreshHierarchyActive(true);
    for (auto* s : serviceOrder_) s->sceneLoaded();
}

bool Engine::buildPersistent(const std::function<bool(Engine&, SceneObject& limbo)>& build) {
    bool ok = build(*this, *limbo_);
    // A copy is walked because the loop removes entries from the original list.
    auto kids = limbo_->children_;
    for (auto& k : kids) {
        std::erase(limbo_->children_, k);
        k->parent_ = persistentRoot_.get();
        persistentRoot_->children_.push_back(k);
    }
    // Activation waits until all roots have moved, so a creation callback can find the others.
    // What was built is kept even when build reports failure.
    for (auto& k : kids) k->refreshHierarchyActive(true);
    return ok;
}

}  // namespace heist
