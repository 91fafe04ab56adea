#pragma once
// TriggerEvents: the level designer's general relay. The entry or exit of an object with the tag
// `tagName` (or, with isCollision, the beginning or end of its contact with this collider)
// raises onTriggerEnter or onTriggerExit. As a car check-point it also shows the get-out button
// while the driven car (tagged "Player", driving camera active) is inside the volume.
#include <string>

#include "platform/core/Codecs.h"
#include "platform/core/EventHook.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class TriggerEvents : public ScriptComponent {
public:
    /// Tag the other object must carry for the hooks to fire.
    std::string tagName;
    /// false: trigger entries and exits; true: contact begins and ends, trigger volume ignored.
    bool isCollision = false;
    /// Scene fields "onTriggerEnter" and "onTriggerExit" (the C++ names step aside for the
    /// engine callbacks of the same name).
    EventHook enterHook;
    EventHook exitHook;
    /// Optional: an object that must start hidden; deactivated on the first frame.
    Ref<SceneObject> carEnterLevel5;
    bool isCarCheckPoint = false;
    /// The get-out button shown at a check-point.
    Ref<SceneObject> carExit;
    /// The driving camera; its own active flag says whether the player drives.
    Ref<SceneObject> CarCamera;

    void onFirstFrame() override;
    void onTriggerEnter(SceneObject& other) override;
    void onTriggerExit(SceneObject& other) override;
    void onContactBegin(SceneObject& other) override;
    void onContactEnd(SceneObject& other) override;
    static void reflect(TypeBuilder<TriggerEvents>& t);

private:
    void checkPoint(SceneObject& other, bool show);
};

}  // namespace heist
