#include "app/GameComponents.h"

#include "platform/audio/AudioComponents.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiComponents.h"

// Each subsystem folder offers one registration function; a folder that is not built yet is
// simply absent.
#if __has_include("platform/render/RenderComponents.h")
#include "platform/render/RenderComponents.h"
#define HEIST_HAS_RENDER 1
#endif
#if __has_include("platform/input/UiPointer.h")
#include "platform/input/UiPointer.h"
#define HEIST_HAS_POINTER 1
#endif
#if __has_include("platform/physics/PhysicsComponents.h")
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#define HEIST_HAS_PHYSICS 1
#endif
#if __has_include("platform/nav/NavComponents.h")
#include "platform/nav/NavComponents.h"
#include "platform/nav/NavMeshService.h"
#define HEIST_HAS_NAV 1
#endif
#if __has_include("progress/ProgressComponents.h")
#include "progress/ProgressComponents.h"
#define HEIST_HAS_PROGRESS 1
#endif
#if __has_include("analytics/AnalyticsComponents.h")
#include "analytics/AnalyticsComponents.h"
#define HEIST_HAS_ANALYTICS 1
#endif
#if __has_include("ads/AdsComponents.h")
#include "ads/AdsComponents.h"
#define HEIST_HAS_ADS 1
#endif
#if __has_include("mission/MissionComponents.h")
#include "mission/MissionComponents.h"
#define HEIST_HAS_MISSION 1
#endif
#if __has_include("frontend/FrontendComponents.h")
#include "frontend/FrontendComponents.h"
#define HEIST_HAS_FRONTEND 1
#endif

namespace heist {

void registerAllComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    registerUiComponents();
    registerAudioComponents();
#ifdef HEIST_HAS_RENDER
    registerRenderComponents();
#endif
#ifdef HEIST_HAS_PHYSICS
    registerPhysicsComponents();
#endif
#ifdef HEIST_HAS_NAV
    registerNavComponents();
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
}

void installServices(Engine& engine, const std::string& dataDir) {
    installUi(engine);
    installAudio(engine);
#ifdef HEIST_HAS_POINTER
    UiPointer::install(engine);  // pointer presses reach buttons in every run, scripted taps too
#endif
#ifdef HEIST_HAS_PHYSICS
    if (!engine.service<PhysicsWorld>())
        engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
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

}  // namespace heist
