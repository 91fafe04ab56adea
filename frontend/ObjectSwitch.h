#pragma once
// ObjectSwitch: lets buttons and hooks show and hide an object. Scene wiring uses it where a
// click opens or closes a view ("show the store view", "close the pop-up").
//
// The operations work whether or not the switch itself is running, so a switch may sit on
// the (inactive) object it shows.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class ObjectSwitch : public ScriptComponent {
public:
    /// The object to switch; unset: the switch's own object.
    Ref<SceneObject> target;

    void Show() { SetActive(true); }
    void Hide() { SetActive(false); }
    void SetActive(bool on);

    static void reflect(TypeBuilder<ObjectSwitch>& t);
};

}  // namespace heist
