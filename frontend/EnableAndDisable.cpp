/*
 * Turns the component's enable and disable callbacks into hooks exposed as fields; the log line is
 * written after the hook call, so it marks a call that has returned.
 */
#include "frontend/EnableAndDisable.h"

#include "platform/core/Codecs.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace heist {

void EnableAndDisable::onEnable() {
    OnEnableEvent.invoke();
    Log::info("EnableAndDisable: " + object().path() + " enabled");
}

void EnableAndDisable::onDisable() {
    OnDisableEvent.invoke();
    Log::info("EnableAndDisable: " + object().path() + " disabled");
}

void EnableAndDisable::reflect(TypeBuilder<EnableAndDisable>& t) {
    t.field("OnEnableEvent", &EnableAndDisable::OnEnableEvent)
        .field("OnDisableEvent", &EnableAndDisable::OnDisableEvent);
}

}  // namespace heist
