/*
 * Looks up each binding's component, field or operation by name on every invoke, and catches
 * exceptions per operation and per listener so that one failure does not stop the calls after it.
 */
#include "platform/core/EventHook.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/UnhandledException.h"

namespace heist {

void EventHook::invoke() const {
    // Copies: a call may rebind this hook or destroy its owner.
    auto bindings = bindings_;
    for (const auto& b : bindings) {
        SceneObject* target = b.target.get();
        if (!target) continue;
        ScriptComponent* c = target->getComponent(b.component);
        if (!c) continue;
        if (!b.field.empty()) {
            const FieldInfo* f = c->type().field(b.field);
            if (f && f->set) f->set(*c, b.arg);
            continue;
        }
        const OpInfo* op = c->type().op(b.op);
        if (!op) continue;
        try {
            op->call(*c, b.arg);
        } catch (...) {
            reportUnhandledException("hook call " + b.component + "." + b.op + " on " +
                                     target->path());
        }
    }
    // Copied only after the bound calls, so a listener they add runs in this pass; one that a
    // listener adds or removes counts from the next invoke.
    auto listeners = listeners_;
    for (const auto& [id, fn] : listeners) {
        try {
            fn();
        } catch (...) {
            reportUnhandledException("hook listener");
        }
    }
}

EventHook::ListenerId EventHook::addListener(std::function<void()> fn) {
    // Ids count up from 1 and are not reused, so removing a stale id does nothing.
    ListenerId id = nextId_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void EventHook::removeListener(ListenerId id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

}  // namespace heist
