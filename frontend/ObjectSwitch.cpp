/*
 * Show and Hide both end in SetActive, which picks the object at call time and leaves one that is
 * already destroyed untouched.
 */
#include "frontend/ObjectSwitch.h"

#include "platform/core/Codecs.h"

namespace heist {

void ObjectSwitch::SetActive(bool on) {
    SceneObject* o = target ? target.get() : &object();
    if (!o->destroyed()) o->setActive(on);
}

void ObjectSwitch::reflect(TypeBuilder<ObjectSwitch>& t) {
    t.field("target", &ObjectSwitch::target)
        .op("Show", &ObjectSwitch::Show)
        .op("Hide", &ObjectSwitch::Hide)
        .op("SetActive", &ObjectSwitch::SetActive);
}

}  // namespace heist
