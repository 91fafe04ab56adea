/*
 * Relays trigger or contact callbacks to two scene-bound hooks, with isCollision choosing which
 * pair of callbacks is heard. In trigger mode each entry and exit first passes through
 * checkPoint(), which may switch the get-out button, and then fires the hook if the tag matches.
 */
#include "interactions/TriggerEvents.h"

#include "frontend/FieldCheck.h"

namespace heist {

void TriggerEvents::onFirstFrame() {
    // Optional, so an unset reference is passed over without a fault.
    if (SceneObject* o = carEnterLevel5.get()) o->setActive(false);
}

void TriggerEvents::checkPoint(SceneObject& other, bool show) {
    // The tag is fixed to "Player" here and does not follow tagName. Leaving early also means
    // CarCamera is required only on check-points.
    if (!isCarCheckPoint || !other.compareTag("Player")) return;
    SceneObject* camera = required(CarCamera, *this, "CarCamera");
    if (camera && camera->activeSelf()) setShown(carExit, show, *this, "carExit");
}

void TriggerEvents::onTriggerEnter(SceneObject& other) {
    if (isCollision) return;
    checkPoint(other, true);
    // Independent of the check-point: the button can change without the hook firing, and the
    // reverse.
    if (other.compareTag(tagName)) enterHook.invoke();
}

void TriggerEvents::onTriggerExit(SceneObject& other) {
    if (isCollision) return;
    checkPoint(other, false);
    if (other.compareTag(tagName)) exitHook.invoke();
}

void TriggerEvents::onContactBegin(SceneObject& other) {
    if (isCollision && other.compareTag(tagName)) enterHook.invoke();
}

void TriggerEvents::onContactEnd(SceneObject& other) {
    if (isCollision && other.compareTag(tagName)) exitHook.invoke();
}

void TriggerEvents::reflect(TypeBuilder<TriggerEvents>& t) {
    using T = TriggerEvents;
    // The hooks are registered under the callback names, not their C++ names, so scene data must
    // use "onTriggerEnter" and "onTriggerExit".
    t.field("tagName", &T::tagName)
        .field("isCollision", &T::isCollision)
        .field("onTriggerEnter", &T::enterHook)
        .field("onTriggerExit", &T::exitHook)
        .field("carEnterLevel5", &T::carEnterLevel5)
        .field("isCarCheckPoint", &T::isCarCheckPoint)
        .field("carExit", &T::carExit)
        .field("CarCamera", &T::CarCamera);
}

}  // namespace heist
