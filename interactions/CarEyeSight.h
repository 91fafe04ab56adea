#pragma once
// CarEyeSight: a watcher's sight volume. Every physics step in which an object tagged `tagName`
// stays in view arms a check that looks 4 seconds of game time later: if an object of that tag
// is then (again or still) reported inside, the mission-failure object is activated. Checks are
// never cancelled; leaving only clears the "seeing" flag until the next stay step.
#include <string>

#include "platform/core/Codecs.h"
#include "platform/core/EventHook.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class CarEyeSight : public ScriptComponent {
public:
    /// The mission-failure object, activated when the watcher has kept a tagged object in view.
    Ref<SceneObject> failPanel;
    /// Seconds of game time between a stay step and its check. A constant of the component.
    static constexpr float waitTime = 4;
    /// True while a matching object is reported inside; set by stay steps, cleared by exits.
    bool isStay = false;
    std::string tagName;
    /// When true the watcher does nothing at all.
    bool isCollision = false;
    /// Scene fields "onTriggerEnter", "onTriggerExit", "onTriggerStay".
    EventHook enterHook;
    EventHook exitHook;
    EventHook stayHook;

    /// The delayed check armed by each stay step.
    Routine WaitForLevelFail();

    void onTriggerEnter(SceneObject& other) override;
    void onTriggerStay(SceneObject& other) override;
    void onTriggerExit(SceneObject& other) override;
    static void reflect(TypeBuilder<CarEyeSight>& t);
};

}  // namespace heist
