/*
 * Switches one referenced object on or off at enable time; an absent setting reads as 0 and hides
 * it.
 */
#include "ads/AdTestPanelGate.h"

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"

namespace heist {

void AdTestPanelGate::onEnable() {
    if (SceneObject* e = entry.get()) e->setActive(engine().settings().getInt(settingKey, 0) == 1);
}

void AdTestPanelGate::reflect(TypeBuilder<AdTestPanelGate>& t) {
    t.field("entry", &AdTestPanelGate::entry).field("settingKey", &AdTestPanelGate::settingKey);
}

}  // namespace heist
