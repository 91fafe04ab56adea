#include "mission/MissionComponents.h"

#include "mission/GameplayScript_Handler.h"
#include "mission/LevelModel_Handler.h"
#include "mission/MissionPlan.h"
#include "mission/ObjectiveCounter.h"
#include "mission/TimerScript.h"
#include "mission/TypingText.h"
#include "platform/core/Registry.h"

namespace heist {

void registerMissionComponents() {
    auto& r = TypeRegistry::global();
    r.add<GameplayScript_Handler>("GameplayScript_Handler");
    r.add<LevelModel_Handler>("LevelModel_Handler");
    r.add<TimerScript>("TimerScript");
    r.add<TypingText>("TypingText");
    r.add<MissionPlan>("MissionPlan");
    r.add<ObjectiveCounter>("ObjectiveCounter");
    // Not a component of its own: the heist inventory implements it. Scene-file messages about
    // a reference of this kind name the component a designer puts there.
    r.typeOf<LootInventory>().name = "StoreInventory";
}

}  // namespace heist
