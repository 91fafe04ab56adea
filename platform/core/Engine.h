#pragma once
// Engine: owns the scene graph, the clock, the routine scheduler and the services, and runs
// one frame at a time.
//
// One frame (step):
//  1. advance time (real delta clamped to Time::maxDelta; game delta = real x time scale)
//  2. first-frame calls of components that started running since the last frame
//  3. physics steps of Time::fixedStep game seconds, as many as the accumulated game delta
//     holds (at most maxPhysicsSteps): components' onPhysicsStep, then services' physicsStep
//     (simulation, trigger and contact callbacks)
//  4. every-frame calls (onUpdate)
//  5. routines resume, then delayed calls by name that are due
//  6. services' beforeLateUpdate (animation), after-every-frame calls (onLateUpdate),
//     services' endUpdate
//  7. services' render, then onGui, then onDrawDebug (debug view only)
//  8. end of frame: pending destructions, then a pending scene switch
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Device.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Services.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"

namespace heist {

class RoutineScheduler;

/// Progress of an asynchronous scene load: 0 to 1, then done once the new scene has replaced
/// the old one (at the end of that frame).
class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    int sceneIndex() const { return index_; }

private:
    friend class Engine;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    int index_ = -1;
    int stage_ = 0;
};

/// Where scenes come from: a build list of scene files and a way to build their objects.
/// The scene-file loader implements it; tests can supply their own.
class SceneProvider {
public:
    virtual ~SceneProvider() = default;
    virtual int sceneCount() const = 0;
    virtual std::string sceneName(int index) const = 0;
    /// Index of a scene by name, or -1.
    virtual int sceneIndex(std::string_view name) const = 0;
    /// Creates the scene's objects under `limbo` (an inactive holder); the engine then moves
    /// them to the scene's roots. Returns false, with messages logged, when the file is bad.
    virtual bool build(int index, Engine& engine, SceneObject& limbo) = 0;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// Runs one frame with `realDelta` seconds of real time.
    void step(double realDelta);

    // ---- Time ----
    const Time& time() const { return time_; }
    float timeScale() const { return time_.timeScale; }
    void setTimeScale(float s);
    int maxPhysicsSteps = 5;

    // ---- Objects ----
    /// Creates an active object under `parent` (null: a root of the active scene).
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    /// Destroys the object and its descendants at the end of the frame; from now on every
    /// reference to them reads null.
    void destroy(SceneObject* object);
    /// Destroys one component at the end of the frame.
    void destroy(ScriptComponent* component);
    /// Moves a root object (or the root of the given object) under the persistent root.
    void keepAcrossLoads(SceneObject* object);
    /// Roots of the active scene, in order.
    std::vector<SceneObject*> sceneRoots() const;
    std::vector<SceneObject*> persistentRoots() const;
    /// First active object with this name / tag (scene first, then persistent), or null.
    SceneObject* findByName(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    /// Object by absolute path ("Canvas/Pause/Title"), active or not; scene roots first.
    SceneObject* findByPath(std::string_view path) const;
    /// The first running component of a type, or null.
    template <class T>
    T* findComponent() const;
    /// First running component whose registered type is `typeName`.
    ScriptComponent* findComponent(std::string_view typeName) const;
    /// Keeps `o` findable by its tag (SceneObject::setTag calls it).
    void indexTag(SceneObject& o);
    /// The object tagged "MainCamera", or null.
    SceneObject* mainCamera() const { return findWithTag("MainCamera"); }

    // ---- Scenes ----
    void setSceneProvider(std::unique_ptr<SceneProvider> provider);
    SceneProvider* sceneProvider() const { return provider_.get(); }
    /// Synchronous load: takes effect at the end of the current frame (of the next one when
    /// called between frames). False for an unknown scene (logged).
    bool loadScene(int index);
    bool loadScene(std::string_view name);
    /// Asynchronous load: progress over several frames, then the switch. Null for an unknown
    /// scene (logged).
    std::shared_ptr<AsyncLoad> loadSceneAsync(int index);
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    /// Replaces the scene right now (start-up and tests; inside a frame prefer loadScene).
    bool loadSceneNow(int index);
    int activeSceneIndex() const { return activeScene_; }
    std::string activeSceneName() const;
    /// Builds objects into the persistent root (the shared start-up objects).
    bool buildPersistent(const std::function<bool(Engine&, SceneObject& limbo)>& build);

    // ---- Services ----
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T>
    T& addService(std::unique_ptr<T> s) {
        T& ref = *s;
        services_[std::type_index(typeid(T))] = std::move(s);
        serviceOrder_.push_back(&ref);
        return ref;
    }
    SettingsStore& settings() { return *settings_; }
    void setSettings(std::unique_ptr<SettingsStore> s) { settings_ = std::move(s); }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    Device& device() { return *device_; }
    void setDevice(std::unique_ptr<Device> d) { device_ = std::move(d); }
    RoutineScheduler& routines() { return *routines_; }

    /// Debug view: onDrawDebug calls run only when on.
    bool debugView = false;

    // ---- Script actions between frames ----
    /// A script line that acted on the game before the next frame (kept for replays).
    void noteScriptAction(std::string line) { scriptActions_.push_back(std::move(line)); }
    /// The lines noted since the last call, oldest first.
    std::vector<std::string> takeScriptActions() { return std::exchange(scriptActions_, {}); }

    // ---- Faults of the run ----
    /// Notes a fault that automation must see: a scene that failed to load, a script action
    /// that failed. The fault is logged where it happens; a headless run that noted any ends
    /// with exit code 1 and a one-line summary.
    void noteFault(std::string what) { faults_.push_back(std::move(what)); }
    const std::vector<std::string>& faults() const { return faults_; }

    // ---- Quit ----
    void requestQuit(int exitCode = 0) {
        quit_ = true;
        exitCode_ = exitCode;
    }
    bool quitRequested() const { return quit_; }
    int exitCode() const { return exitCode_; }

    /// The engine of the running game (the most recently constructed one still alive).
    static Engine* current();

    // ---- Internals used by SceneObject / ScriptComponent ----
    /// Brings a component's lifecycle in line with its enabled flag and its object.
    void refreshComponent(ScriptComponent& c);
    SceneObject* sceneHolder() const { return sceneRoot_.get(); }

private:
    struct DispatchList {
        std::vector<ScriptComponent*> items;  // non-owning; null marks a removed slot
        std::size_t holes = 0;
    };
    void addTo(int list, ScriptComponent& c);
    void removeFrom(int list, ScriptComponent& c);
    void compact(DispatchList& l, int list);
    template <class Fn>
    void dispatch(int list, Fn&& fn);
    void runFirstFrames();
    void endOfFrame();
    void finishDestroy(SceneObject& o);
    void finishPendingObjects();
    void markDestroyed(SceneObject& o);
    void callSafely(ScriptComponent& c, void (ScriptComponent::*hook)(), const char* what);
    void switchScene(int index);
    void advanceAsyncLoad();
    void clearScene();

    Time time_;
    double physicsAccumulator_ = 0;
    std::shared_ptr<SceneObject> sceneRoot_;       // holds the active scene's roots
    std::shared_ptr<SceneObject> persistentRoot_;  // survives scene loads
    std::shared_ptr<SceneObject> limbo_;           // inactive holder while a scene is built
    DispatchList lists_[kFrameListCount];
    std::vector<Ref<ScriptComponent>> pendingFirstFrame_;
    std::vector<std::shared_ptr<SceneObject>> pendingDestroy_;
    std::vector<std::shared_ptr<ScriptComponent>> pendingComponentDestroy_;
    std::unique_ptr<SceneProvider> provider_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    std::shared_ptr<AsyncLoad> asyncLoad_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services_;
    std::vector<EngineService*> serviceOrder_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<RoutineScheduler> routines_;
    Input input_;
    Screen screen_;
    bool quit_ = false;
    int exitCode_ = 0;
    std::vector<std::string> faults_;
    std::vector<std::string> scriptActions_;
    // Objects by tag, so tag lookups (the main camera every frame) need not walk the tree.
    // Weak: entries of destroyed or retagged objects are dropped on the next lookup.
    mutable std::map<std::string, std::vector<Ref<SceneObject>>, std::less<>> tagged_;
    bool inFrame_ = false;
    Engine* previous_ = nullptr;
};

template <class T>
T* Engine::findComponent() const {
    // Depth first, scene before persistent objects: the first component of T that runs.
    for (const auto* root : {&sceneRoot_, &persistentRoot_})
        for (T* t : (*root)->template getComponentsInChildren<T>(false))
            if (t->running()) return t;
    return nullptr;
}

}  // namespace heist
