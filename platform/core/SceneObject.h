#pragma once
// SceneObject: an entity of the scene graph.
//
// Owns its children and its components. Holds a local transform (position, rotation, scale)
// relative to its parent; world values are derived. An object is active in the hierarchy only
// when it and every ancestor are active.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"
#include "platform/core/Value.h"

namespace heist {

class Engine;
struct TypeInfo;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Engine& engine() const { return *engine_; }

    // ---- Identity ----
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    /// Changes the tag; the engine's tag index follows.
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// Physics and render layer, 0 to kLayerCount - 1 (clamped).
    int layer() const { return layer_; }
    void setLayer(int layer) {
        layer_ = layer < 0 ? 0 : (layer >= kLayerCount ? kLayerCount - 1 : layer);
    }
    /// Slash-separated names from the scene root ("Canvas/Pause/Title").
    std::string path() const;

    // ---- Activation ----
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switches the own flag; components below start or stop running accordingly.
    void setActive(bool on);
    bool destroyed() const { return destroyed_; }
    /// True when the object lives under the persistent root (survives scene loads).
    bool persistent() const;

    // ---- Hierarchy ----
    /// Parent object, or null for a root. Non-owning.
    SceneObject* parent() const;
    std::size_t childCount() const { return children_.size(); }
    SceneObject* child(std::size_t i) const {
        return i < children_.size() ? children_[i].get() : nullptr;
    }
    const std::vector<std::shared_ptr<SceneObject>>& children() const { return children_; }
    /// Moves this object under `parent` (null: to the scene's roots). Keeps the world pose
    /// when `keepWorld` is true.
    void setParent(SceneObject* parent, bool keepWorld = true);
    /// Position among the parent's children.
    int siblingIndex() const;
    /// Finds a descendant by a slash-separated relative path ("Panel/Title"); "." is this one
    /// and ".." the parent.
    SceneObject* find(std::string_view relativePath) const;
    /// True when `ancestor` is this object or one of its ancestors.
    bool isDescendantOf(const SceneObject& ancestor) const;
    /// True when `a` comes before `b` in hierarchy order: depth first, parents before children,
    /// the scene's objects before the persistent ones. This is drawing and lookup order.
    static bool precedes(const SceneObject& a, const SceneObject& b);

    // ---- Transform ----
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        touch();
    }
    void setLocalRotation(const Quat& q) {
        localRotation_ = q;
        touch();
    }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        touch();
    }
    Vec3 position() const;
    Quat rotation() const;
    void setPosition(const Vec3& world);
    void setRotation(const Quat& world);
    /// Local-to-world matrix (with scale).
    Mat4 localToWorld() const;
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    /// Counts transform changes of this object (not its parents); lets services such as
    /// physics notice moves cheaply.
    std::uint64_t transformVersion() const { return transformVersion_; }
    /// Changes whenever the object's world transform may have changed: its own transform, an
    /// ancestor's, or its parent. Unique across the process, so equal values mean "not moved
    /// since" in O(1), however deep the object sits.
    std::uint64_t worldTransformVersion() const { return worldVersion_; }
    /// Counts transform changes of every object of every engine: a service that finds it
    /// unchanged since its last look knows that nothing has moved (physics queries).
    static std::uint64_t transformEpoch() { return transformEpoch_; }

    // ---- Components ----
    template <class T, class... Args>
    T* addComponent(Args&&... args);
    /// Adds a component of a registered type by its registry entry (scene loading).
    ScriptComponent* addComponent(const TypeInfo& type);
    /// First component of type T (or derived from it), or null.
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    /// Searches this object and its descendants, depth first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    /// Searches this object and its ancestors.
    template <class T>
    T* getComponentInParent() const;
    /// First component whose registered type name is `typeName`, or null.
    ScriptComponent* getComponent(std::string_view typeName) const;
    const std::vector<std::shared_ptr<ScriptComponent>>& components() const { return components_; }

    // ---- Calls by name ----
    /// Runs operation `op` on every component of this object that has it (running or not, as
    /// a message in a mature engine does for active objects: only when active in the
    /// hierarchy). Does nothing on a destroyed object. Returns how many components took it.
    int sendMessage(std::string_view op, const Value& arg = {});

    std::shared_ptr<SceneObject> selfShared() { return shared_from_this(); }

private:
    friend class Engine;
    struct Private {};

public:
    SceneObject(Private, Engine& engine, std::string name);

private:
    void touch() {
        ++transformVersion_;
        ++transformEpoch_;
        stampWorld(nextWorldStamp());
    }
    static inline std::uint64_t transformEpoch_ = 0;
    void stampWorld(std::uint64_t stamp);
    static std::uint64_t nextWorldStamp();
    void attachComponent(const std::shared_ptr<ScriptComponent>& c, const TypeInfo& type);
    void refreshHierarchyActive(bool parentActive);
    void collectDescendants(std::vector<SceneObject*>& out);

    Engine* engine_;  // non-owning: the engine outlives every object
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool isHolder_ = false;            // one of the engine's invisible roots
    bool isPersistentHolder_ = false;  // the root of objects that survive scene loads
    SceneObject* parent_ = nullptr;    // non-owning back link
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<ScriptComponent>> components_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_ = identityQuat();
    Vec3 localScale_{1, 1, 1};
    std::uint64_t transformVersion_ = 0;
    std::uint64_t worldVersion_ = nextWorldStamp();
};

// ---- Template members ----

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : components_)
        if (!c->destroyed())
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroyed())
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (const auto& ch : children_)
        if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (const auto& ch : children_)
        for (T* t : ch->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* ScriptComponent::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace heist

#include "platform/core/Registry.h"

namespace heist {

template <class T, class... Args>
T* SceneObject::addComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attachComponent(std::move(c), TypeRegistry::global().typeOf<T>());
    return raw;
}

}  // namespace heist
