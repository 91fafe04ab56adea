/*
 * Implements a node of the scene tree: its place among parents and siblings, its effective active
 * state, its transform and its components. Top-level objects hang under a holder object; parent()
 * hides that holder while parent_ exposes it, so paths and world transforms stop below it but
 * active state and ancestry checks go through it. World position, rotation and matrices are
 * computed on demand by walking up the parents. Activation changes run down the tree and may call
 * component callbacks, so walks that trigger callbacks use copies of the lists.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <exception>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/UnhandledException.h"

namespace heist {

SceneObject::SceneObject(Private, Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

bool SceneObject::persistent() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->isPersistentHolder_;
}

std::string SceneObject::path() const {
    if (!parent()) return name_;
    return parent()->path() + "/" + name_;
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshHierarchyActive(parent_ ? parent_->activeInHierarchy_ : false);
}

void SceneObject::refreshHierarchyActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    // A holder follows just its own flag, so it can be the active root from which the state
    // spreads.
    if (isHolder_) now = activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Copies: callbacks may add or remove components and children while we walk.
    auto comps = components_;
    // Routines of all the components stop before the first component is refreshed, so callbacks do
    // not find a sibling's old routine still going.
    if (!now)
        for (auto& c : comps) c->stopAllRoutines();
    for (auto& c : comps) {
        if (activeInHierarchy_ != now) return;  // a callback flipped us again; it did the rest
        engine_->refreshComponent(*c);
    }
    auto kids = children_;
    for (auto& ch : kids) {
        if (activeInHierarchy_ != now) return;
        // A callback may have moved this child elsewhere, in which case setParent has already
        // refreshed it.
        if (ch->parent_ == this) ch->refreshHierarchyActive(now);
    }
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    SceneObject* target = newParent ? newParent : engine_->sceneHolder();
    // Refusing the object itself and its own descendants keeps the tree free of cycles, on which
    // the upward walks would not end.
    if (target == parent_ || target == this || target->isDescendantOf(*this)) return;
    Vec3 wp = position();
    Quat wr = rotation();
    // Keeps the object alive when the erase below removes the old parent's reference.
    std::shared_ptr<SceneObject> self = shared_from_this();
    // The watched objects of the subtree go with it.
    const int watched = watchedBelow_;
    if (parent_) {
        parent_->countWatched(-watched);
        std::erase(parent_->children_, self);
    }
    parent_ = target;
    target->children_.push_back(self);
    target->countWatched(watched);
    if (keepWorld) {
        // Only position and rotation are kept; the local scale stays, so world scale can change
        // with the new parent.
        setPosition(wp);
        setRotation(wr);
    }
    touch();
    // Comes last, because callbacks may run and must find links and transform already settled.
    refreshHierarchyActive(parent_->activeInHierarchy_);
}

std::uint64_t SceneObject::nextWorldStamp() {
    static std::uint64_t counter = 0;  // main thread only
    return ++counter;
}

void SceneObject::setTag(std::string tag) {
    if (tag == tag_) return;
    tag_ = std::move(tag);
    engine_->indexTag(*this);
}

namespace {
// Sibling indices from the holder down to `o`, the scene's holder before the persistent one.
std::vector<int> orderChain(const SceneObject& o) {
    std::vector<int> out;
    // For the second child of the scene's first top-level object this collects 1, 0, then 0 for
    // the scene, reversed to {0, 0, 1}. Persistent objects begin with 1 and so sort after the
    // scene's objects.
    for (const SceneObject* p = &o; p; p = p->parent()) out.push_back(p->siblingIndex());
    out.push_back(o.persistent() ? 1 : 0);
    std::reverse(out.begin(), out.end());
    return out;
}
}  // namespace

bool SceneObject::precedes(const SceneObject& a, const SceneObject& b) {
    // Lexicographic order of the chains is depth-first order; an ancestor's chain is a prefix
    // of its descendant's and so comes first.
    return orderChain(a) < orderChain(b);
}

int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return static_cast<int>(i);
    return -1;
}

SceneObject* SceneObject::parent() const {
    return (parent_ && !parent_->isHolder_) ? parent_ : nullptr;
}

SceneObject* SceneObject::find(std::string_view relativePath) const {
    const SceneObject* cur = this;
    while (!relativePath.empty() && cur) {
        std::size_t slash = relativePath.find('/');
        std::string_view part = relativePath.substr(0, slash);
        relativePath =
            slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
        // Empty parts are skipped, so "a//b/" means "a/b" and a leading slash does not restart at
        // the root.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent();
            continue;
        }
        // The first live child with the name wins; there is no return to a same-named sibling if
        // later parts don't match.
        const SceneObject* next = nullptr;
        for (const auto& ch : cur->children_)
            if (!ch->destroyed_ && ch->name_ == part) {
                next = ch.get();
                break;
            }
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

// ---- Transform ----

Vec3 SceneObject::position() const {
    const SceneObject* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

Quat SceneObject::rotation() const {
    const SceneObject* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void SceneObject::setPosition(const Vec3& world) {
    const SceneObject* p = parent();
    // With an unrotated, unscaled parent at (10, 0, 0), world (12, 0, 0) becomes local (2, 0, 0).
    localPosition_ = p ? p->inverseTransformPoint(world) : world;
    touch();
}

void SceneObject::setRotation(const Quat& world) {
    const SceneObject* p = parent();
    localRotation_ = p ? glm::inverse(p->rotation()) * world : world;
    touch();
}

Mat4 SceneObject::localToWorld() const {
    Mat4 local = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.f), localScale_);
    const SceneObject* p = parent();
    return p ? p->localToWorld() * local : local;
}

Vec3 SceneObject::transformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1.f));
}

Vec3 SceneObject::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.f));
}

// ---- Components ----

void SceneObject::attachComponent(const std::shared_ptr<ScriptComponent>& c, const TypeInfo& type) {
    // Filled in before the refresh below, which may run callbacks that use the object and type.
    c->object_ = this;
    c->type_ = &type;
    c->callbacks_ = type.callbacks;
    components_.push_back(c);
    // On an inactive object the refresh is left to refreshHierarchyActive, when the object turns
    // active.
    if (activeInHierarchy_ && !destroyed_) engine_->refreshComponent(*c);
}

ScriptComponent* SceneObject::addComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    auto c = type.create();
    ScriptComponent* raw = c.get();
    attachComponent(std::move(c), type);
    return raw;
}

ScriptComponent* SceneObject::getComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->destroyed() && c->type().name == typeName) return c.get();
    return nullptr;
}

int SceneObject::sendMessage(std::string_view op, const Value& arg) {
    if (destroyed_) return 0;
    int n = 0;
    auto comps = components_;
    for (auto& c : comps) {
        // An earlier handler may have destroyed this component; the copied list still holds it.
        if (c->destroyed()) continue;
        const OpInfo* info = c->type().op(op);
        if (!info) continue;
        if (info->arg != ArgType::None && !arg.fits(info->arg)) {
            Log::error("message '" + std::string(op) + "' to " + path() + ": " + c->type().name +
                       " expects " + std::string(argTypeName(info->arg)) + ", got " +
                       std::string(argTypeName(arg.type())));
            continue;
        }
        try {
            info->call(*c, arg);
        } catch (...) {
            reportUnhandledException("message '" + std::string(op) + "' to " + path());
        }
        // Counts the operation as delivered even when it threw.
        ++n;
    }
    return n;
}

void SceneObject::collectDescendants(std::vector<SceneObject*>& out) {
    // Parents come before their children; `out` is appended to, not cleared.
    out.push_back(this);
    for (auto& ch : children_) ch->collectDescendants(out);
}

}  // namespace heist
