#pragma once
// ScriptComponent: the base of every behaviour attached to a SceneObject.
//
// Lifecycle, in order (see Engine.h for where each falls in a frame):
//   onCreate      once, the first time the component's object is active in the hierarchy
//                 (at creation on an active object, or on its first activation)
//   onEnable      each time it starts running (enabled and object active in the hierarchy)
//   onFirstFrame  once, at the start of the frame after it first ran, before any onUpdate
//   onUpdate / onLateUpdate / onPhysicsStep / trigger and contact calls  while running
//   onDisable     each time it stops running, and before destruction
//   onDestroy     once, when the object or the component is destroyed (end of frame)
//
// The hooks are public virtuals so the engine can tell, per type, which of them a component
// overrides; only overridden every-frame hooks cost anything per frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace heist {

class Engine;
class SceneObject;
struct TypeInfo;

/// The engine's per-frame call lists. A component joins the lists of the hooks its type
/// overrides (TypeInfo::callbacks holds one bit per list, 1 << list).
enum FrameList : int { kUpdateList, kLateUpdateList, kPhysicsStepList, kGuiList, kDrawDebugList };
inline constexpr int kFrameListCount = 5;

class ScriptComponent : public std::enable_shared_from_this<ScriptComponent> {
public:
    ScriptComponent() = default;
    virtual ~ScriptComponent();
    ScriptComponent(const ScriptComponent&) = delete;
    ScriptComponent& operator=(const ScriptComponent&) = delete;

    // ---- Lifecycle hooks (override what you need) ----
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onFirstFrame() {}
    virtual void onUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onPhysicsStep() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    /// Another collider entered / stays in / left this object's trigger volume.
    virtual void onTriggerEnter(SceneObject& /*other*/) {}
    virtual void onTriggerStay(SceneObject& /*other*/) {}
    virtual void onTriggerExit(SceneObject& /*other*/) {}
    /// A solid contact with another collider began / ended.
    virtual void onContactBegin(SceneObject& /*other*/) {}
    virtual void onContactEnd(SceneObject& /*other*/) {}
    /// Immediate-mode GUI (after rendering) and debug shapes (debug view only).
    virtual void onGui() {}
    virtual void onDrawDebug() {}

    // ---- Identity ----
    /// The object this component sits on. Always set while the component exists.
    SceneObject& object() const { return *object_; }
    Engine& engine() const;
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled, object active in the hierarchy and not destroyed.
    bool running() const;
    /// True from the destroy call of the component or of its object on.
    bool destroyed() const;

    // ---- Routines and delayed calls ----
    /// Starts a routine owned by this component; its first step runs before this returns.
    RoutineHandle startRoutine(Routine routine, std::string name = {});
    /// Stops every routine of this component started under `name`.
    void stopRoutine(std::string_view name);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    [[nodiscard]] bool routineRunning(RoutineHandle handle) const;

    /// Calls operation `op` of this component by name after `gameSeconds` of game time.
    void invokeLater(std::string_view op, double gameSeconds);
    /// Cancels pending delayed calls of `op` (all when empty).
    void cancelInvoke(std::string_view op = {});

    // ---- Shortcuts ----
    template <class T>
    T* getComponent() const;
    std::shared_ptr<ScriptComponent> selfShared() { return shared_from_this(); }

private:
    friend class SceneObject;
    friend class Engine;
    friend class RoutineScheduler;

    SceneObject* object_ = nullptr;  // non-owning: the object owns this component
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool runningNow_ = false;  // onEnable called, onDisable not yet
    bool destroyed_ = false;
    unsigned callbacks_ = 0;  // mask of overridden hooks (TypeInfo::Callback)
    int listSlot_[kFrameListCount] = {-1, -1, -1, -1, -1};
    std::vector<RoutineHandle> routines_;
};

}  // namespace heist
