/*
 * Counts each use before raising the event, so a handler that reads `uses` finds the current one
 * included.
 */
#include "platform/playerkit/UseTarget.h"

#include "platform/core/Codecs.h"

namespace heist {

void UseTarget::ActivateObject() {
    ++uses;
    onUse.invoke();
}

void UseTarget::reflect(TypeBuilder<UseTarget>& t) {
    t.field("onUse", &UseTarget::onUse)
        .field("uses", &UseTarget::uses)
        .op("ActivateObject", &UseTarget::ActivateObject);
}

}  // namespace heist
