/*
 * Sets the target active or inactive from an integer setting; a missing key reads as 0 and hides
 * it, and an unset target is skipped.
 */
#include "debugpanel/DebugSettingGate.h"

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"

namespace heist {

void DebugSettingGate::onEnable() {
    if (SceneObject* t = target.get()) t->setActive(engine().settings().getInt(key, 0) != 0);
}

void DebugSettingGate::reflect(TypeBuilder<DebugSettingGate>& t) {
    t.field("key", &DebugSettingGate::key).field("target", &DebugSettingGate::target);
}

}  // namespace heist
