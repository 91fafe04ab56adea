#pragma once
// EventHook: a list of calls invoked together without arguments.
//
// Bound calls come from scene files (target object, component type, operation, optional
// argument, or a public field to set to a value); listeners are added at run time. Invoking
// runs the bound calls in order, then the listeners in the order they were added. A bound call
// whose target is destroyed, or whose object no longer has the component, is skipped.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Value.h"

namespace heist {

class SceneObject;
struct OpInfo;

class EventHook {
public:
    struct Binding {
        Ref<SceneObject> target;
        std::string component;   ///< registered type name
        std::string op;          ///< operation name; empty when the binding sets `field`
        Value arg;               ///< the operation's argument, or the value `field` is set to
        std::string field = {};  ///< public field set to `arg` instead of calling an operation
    };
    using ListenerId = std::uint64_t;

    void invoke() const;

    void addBinding(Binding b) { bindings_.push_back(std::move(b)); }
    /// Drops the bound calls (a scene file giving the hook again replaces them); listeners stay.
    void clearBindings() { bindings_.clear(); }
    const std::vector<Binding>& bindings() const { return bindings_; }

    ListenerId addListener(std::function<void()> fn);
    void removeListener(ListenerId id);
    /// Removes every listener added at run time; scene bindings stay.
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<Binding> bindings_;
    std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace heist
