/*
 * Prepares an engine in two stages: component types are registered once per process, then services
 * are attached to one particular Engine. createGame calls registerAllComponents first,
 * installServices next, and installAdServices once the content folder is known. Optional
 * subsystems are guarded twice, around the include and again around their calls, so both places
 * must change together when a subsystem is added. Some steps depend on order, such as the physics
 * world going in before audio occlusion.
 */
#include "app/GameComponents.h"

#include "app/AudioOcclusion.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiComponents.h"

// Each subsystem folder offers one registration function. HEIST_HAS_<FOLDER> comes from the
// build (app/CMakeLists.txt): a folder left out of the build is simply absent.
#ifdef HEIST_HAS_RENDER
#include "platform/render/RenderComponents.h"
#endif
#ifdef HEIST_HAS_ANIM
#include "platform/anim/AnimComponents.h"
#endif
#ifdef HEIST_HAS_INPUT
#include "platform/input/ControlMap.h"
#include "platform/input/InputMap.h"
#include "platform/input/UiNavigator.h"
#include "platform/input/UiPointer.h"
#endif
#ifdef HEIST_HAS_PHYSICS
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#endif
#ifdef HEIST_HAS_NAV
#include "platform/nav/NavComponents.h"
#include "platform/nav/NavMeshService.h"
#endif
#ifdef HEIST_HAS_CARKIT
#include "platform/carkit/CarkitComponents.h"
#endif
#ifdef HEIST_HAS_TOUCHINPUT
#include "platform/touchinput/TouchInput.h"
#include "platform/touchinput/TouchinputComponents.h"
#endif
#ifdef HEIST_HAS_PLAYERKIT
#include "platform/playerkit/PlayerkitComponents.h"
#endif
#ifdef HEIST_HAS_HUDMARKER
#include "platform/hudmarker/HudmarkerComponents.h"
#endif
#ifdef HEIST_HAS_CAMERA
#include "camera/CameraComponents.h"
#endif
#ifdef HEIST_HAS_PROGRESS
#include "progress/ProgressComponents.h"
#endif
#ifdef HEIST_HAS_ANALYTICS
#include "analytics/AnalyticsComponents.h"
#endif
#ifdef HEIST_HAS_ADS
#include "ads/AdsComponents.h"
#endif
#ifdef HEIST_HAS_ADSDK
#include "platform/adsdk/AdSdk.h"
#endif
#ifdef HEIST_HAS_DEVICE
#include "platform/device/Connectivity.h"
#endif
#ifdef HEIST_HAS_MISSION
#include "mission/MissionComponents.h"
#endif
#ifdef HEIST_HAS_FRONTEND
#include "frontend/FrontendComponents.h"
#endif
#ifdef HEIST_HAS_NPC
#include "npc/NpcComponents.h"
#endif
#ifdef HEIST_HAS_INTERACTIONS
#include "interactions/InteractionsComponents.h"
#endif
#ifdef HEIST_HAS_CRASH
#include "platform/crash/CrashComponents.h"
#endif
#ifdef HEIST_HAS_DEBUGPANEL
#include "debugpanel/DebugpanelComponents.h"
#endif

namespace heist {

// A process that creates several engines registers the types for the first one; later calls return
// at once. The flag is raised before the first registration, so a nested call made during
// registration would return too.
void registerAllComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    // UI and audio have no guard, as their headers are included unconditionally above.
    registerUiComponents();
    registerAudioComponents();
#ifdef HEIST_HAS_RENDER
    registerRenderComponents();
#endif
#ifdef HEIST_HAS_ANIM
    registerAnimComponents();
#endif
#ifdef HEIST_HAS_PHYSICS
    registerPhysicsComponents();
#endif
#ifdef HEIST_HAS_NAV
    registerNavComponents();
#endif
#ifdef HEIST_HAS_CARKIT
    registerCarkitComponents();
#endif
#ifdef HEIST_HAS_TOUCHINPUT
    registerTouchinputComponents();
#endif
#ifdef HEIST_HAS_PLAYERKIT
    registerPlayerkitComponents();
#endif
#ifdef HEIST_HAS_HUDMARKER
    registerHudmarkerComponents();
#endif
#ifdef HEIST_HAS_CAMERA
    registerCameraComponents();
#endif
#ifdef HEIST_HAS_PROGRESS
    registerProgressComponents();
#endif
#ifdef HEIST_HAS_ANALYTICS
    registerAnalyticsComponents();
#endif
#ifdef HEIST_HAS_ADS
    registerAdsComponents();
#endif
#ifdef HEIST_HAS_MISSION
    registerMissionComponents();
#endif
#ifdef HEIST_HAS_FRONTEND
    registerFrontendComponents();
#endif
#ifdef HEIST_HAS_NPC
    registerNpcComponents();
#endif
#ifdef HEIST_HAS_INTERACTIONS
    registerInteractionsComponents();
#endif
#ifdef HEIST_HAS_CRASH
    registerCrashComponents();
#endif
#ifdef HEIST_HAS_DEBUGPANEL
    registerDebugpanelComponents();
#endif
}

// The control map, physics world and navigation service are looked up before they are created, so
// one added earlier is kept. With dataDir "/d" the control map is loaded from "/d/input.yaml";
// with an empty dataDir this function installs no control map.
void installServices(Engine& engine, const std::string& dataDir) {
    installUi(engine);
    installAudio(engine);
#ifdef HEIST_HAS_ANIM
    installAnim(engine);
#endif
#ifdef HEIST_HAS_INPUT
    UiPointer::install(engine);    // pointer presses reach buttons in every run, scripted taps too
    UiNavigator::install(engine);  // menu keys, focus and Submit, in every run too
    // The player's control map, which the options rebind (windowed runs play it).
    if (!ControlMap::of(engine) && !dataDir.empty())
        ControlMap::install(engine).load(dataDir + "/input.yaml");
    // Scripts may drive the controls the game has, and nothing else.
    for (const AxisBinding& a : InputMap::defaults().axes) engine.input().declareAxis(a.name);
    // The names come from the default bindings, not from the player's loaded control map, so
    // rebinding a key does not change which controls a script can drive.
    for (const ButtonBinding& b : InputMap::defaults().buttons)
        engine.input().declareButton(b.name);
#endif
#ifdef HEIST_HAS_TOUCHINPUT
    TouchInput::install(engine);  // on-screen controls and fingers, in every run
#endif
#ifdef HEIST_HAS_PHYSICS
    // The engine takes ownership of the world, while the world receives a plain pointer back to
    // the engine.
    if (!engine.service<PhysicsWorld>())
        engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
    // Comes after the block above, so a PhysicsWorld is already among the engine's services at
    // this point.
    installAudioOcclusion(engine);
#endif
#ifdef HEIST_HAS_NAV
    if (!engine.service<NavMeshService>()) {
        NavMeshOptions nav;
        nav.dataDir = dataDir;
        engine.addService<NavMeshService>(std::make_unique<NavMeshService>(&engine, nav));
    }
#endif
    (void)dataDir;
}

// Expects the resolved content folder: createGame replaces an empty option with the default before
// it calls this.
void installAdServices(Engine& engine, const std::string& contentDir, const std::string& dataDir) {
#ifdef HEIST_HAS_DEVICE
    Connectivity::install(engine);
#endif
#ifdef HEIST_HAS_ADSDK
    AdSdkOptions ads;
    ads.contentDir = contentDir;
    // With dataDir "/d" the folder is "/d/ad-sound". The test matters because joining an empty
    // dataDir would give "/ad-sound", a folder at the file system root.
    if (!dataDir.empty()) ads.soundDir = dataDir + "/ad-sound";
    AdSdk::install(engine, ads);
#endif
    (void)engine;
    (void)contentDir;
    (void)dataDir;
}

}  // namespace heist
