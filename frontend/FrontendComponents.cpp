/*
 * Adds the front-end component classes to the global type registry in a single function, each
 * under a string equal to its class name. The includes above and the calls below go together: a
 * new component needs its header here as well as its own add call.
 */
#include "frontend/FrontendComponents.h"

#include "frontend/DisableLogs.h"
#include "frontend/EnableAndDisable.h"
#include "frontend/GameplayOptions.h"
#include "frontend/KeyBindings.h"
#include "frontend/MainMenu_Manager.h"
#include "frontend/ObjectSwitch.h"
#include "frontend/OnEnableDisable.h"
#include "frontend/OptionsDialog.h"
#include "frontend/PolicyManager.h"
#include "frontend/SafeAera.h"
#include "frontend/SceneLoad.h"
#include "frontend/SelectionStoreHandler.h"
#include "frontend/ShowFps.h"
#include "frontend/SoundManager.h"
#include "frontend/Splash.h"
#include "frontend/Subtitles.h"
#include "frontend/VolumeSettings.h"
#include "frontend/fpsDisplay.h"
#include "frontend/uGUITools.h"
#include "platform/core/Registry.h"

namespace heist {

void registerFrontendComponents() {
    auto& r = TypeRegistry::global();
    r.add<SoundManager>("SoundManager");
    r.add<DisableLogs>("DisableLogs");
    r.add<EnableAndDisable>("EnableAndDisable");
    r.add<GameplayOptions>("GameplayOptions");
    r.add<KeyBindings>("KeyBindings");
    r.add<MainMenu_Manager>("MainMenu_Manager");
    r.add<ObjectSwitch>("ObjectSwitch");
    r.add<OnEnableDisable>("OnEnableDisable");
    r.add<OptionsDialog>("OptionsDialog");
    r.add<PolicyManager>("PolicyManager");
    // The string is separate from the class identifier, so renaming the class leaves this key as
    // it is. Change the string only together with whatever looks the type up by it.
    r.add<SafeAera>("SafeAera");
    r.add<SceneLoad>("SceneLoad");
    r.add<SelectionStoreHandler>("SelectionStoreHandler");
    r.add<ShowFps>("ShowFps");
    r.add<Splash>("Splash");
    r.add<Subtitles>("Subtitles");
    r.add<VolumeSettings>("VolumeSettings");
    r.add<fpsDisplay>("fpsDisplay");
    r.add<uGUITools>("uGUITools");
}

}  // namespace heist
