#include "frontend/OnEnableDisable.h"

#include "frontend/FieldCheck.h"
#include "platform/core/Codecs.h"

namespace heist {

void OnEnableDisable::onEnable() {
    setShown(Guns, true, *this, "Guns");
}

void OnEnableDisable::onDisable() {
    // During a scene unload the models may already be gone with the scene.
    if (object().destroyed()) return;
    if (SceneObject* g = Guns.get()) g->setActive(false);
}

void OnEnableDisable::reflect(TypeBuilder<OnEnableDisable>& t) {
    t.field("Guns", &OnEnableDisable::Guns)
        .field("canvas", &OnEnableDisable::canvas)
        .field("SelectionCamera", &OnEnableDisable::SelectionCamera);
}

}  // namespace heist
