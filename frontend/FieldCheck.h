#pragma once
// Scene-set references that a component cannot do without. A missing one is bad scene data:
// the component reports it by name and skips the step, rather than failing on a null target.
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace heist {

/// Logs "<Type> on <object path>: <what>" as an error.
inline void reportSceneFault(const ScriptComponent& owner, std::string_view what) {
    Log::error(owner.type().name + " on " + owner.object().path() + ": " + std::string(what));
}

/// The target of `ref`, or null with an error naming the component, its object and `field`.
template <class T>
T* required(const Ref<T>& ref, const ScriptComponent& owner, std::string_view field) {
    T* t = ref.get();
    if (!t) reportSceneFault(owner, "'" + std::string(field) + "' is not set");
    return t;
}

/// Shows or hides the object behind `ref` when it is set; reports it when not.
inline void setShown(const Ref<SceneObject>& ref, bool on, const ScriptComponent& owner,
                     std::string_view field) {
    if (SceneObject* o = required(ref, owner, field)) o->setActive(on);
}

}  // namespace heist
