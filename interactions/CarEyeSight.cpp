/*
 * Raises scene hooks as a tagged object enters, stays in or leaves view, and fails the mission
 * through delayed checks. The stay and exit handlers write isStay, and each check reads it only
 * after its wait.
 */
#include "interactions/CarEyeSight.h"

#include "frontend/FieldCheck.h"

namespace heist {

void CarEyeSight::onTriggerEnter(SceneObject& other) {
    if (!isCollision && other.compareTag(tagName)) enterHook.invoke();
}

void CarEyeSight::onTriggerStay(SceneObject& other) {
    if (isCollision || !other.compareTag(tagName)) return;
    isStay = true;
    stayHook.invoke();
    // One pending check per stay step: each holds only its component (the routine's frame).
    startRoutine(WaitForLevelFail(), "WaitForLevelFail");
}

void CarEyeSight::onTriggerExit(SceneObject& other) {
    if (isCollision || !other.compareTag(tagName)) return;
    isStay = false;
    exitHook.invoke();
}

Routine CarEyeSight::WaitForLevelFail() {
    // The flag is read after the wait: a stay at 10 s, an exit at 11 s and a new stay at 13.5 s
    // still fail at 14 s.
    co_await waitGame(waitTime);
    if (isStay) setShown(failPanel, true, *this, "failPanel");
}

void CarEyeSight::reflect(TypeBuilder<CarEyeSight>& t) {
    using C = CarEyeSight;
    t.field("failPanel", &C::failPanel)
        .field("isStay", &C::isStay)
        .field("tagName", &C::tagName)
        .field("isCollision", &C::isCollision)
        .field("onTriggerEnter", &C::enterHook)
        .field("onTriggerExit", &C::exitHook)
        .field("onTriggerStay", &C::stayHook);
}

}  // namespace heist
