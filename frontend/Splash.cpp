/*
 * Puts the picture up on the first frame and turns a load request into one delayed routine. A
 * request made while the object is inactive is remembered in requested_ and started by onEnable;
 * otherwise pending_ holds the routine and blocks a second one.
 */
#include "frontend/Splash.h"

#include "frontend/FieldCheck.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"

namespace heist {

void Splash::onFirstFrame() {
    if (ImageView* image = required(SplashImage, *this, "SplashImage"))
        image->setPicture(splashSprite);
}

void Splash::loadscene() {
    if (routineRunning(pending_)) return;
    if (!object().activeInHierarchy()) {
        // A hook of an object activated before ours in the same pass: wait until we run.
        requested_ = true;
        return;
    }
    pending_ = startRoutine(delayedLoad(), "loadscene");
}

void Splash::onEnable() {
    if (!requested_) return;
    // Cleared before the start, so disabling and enabling the object again does not begin another
    // load.
    requested_ = false;
    pending_ = startRoutine(delayedLoad(), "loadscene");
}

Routine Splash::delayedLoad() {
    co_await waitGame(kDelay);
    engine().loadScene(kMenuScene);
}

void Splash::reflect(TypeBuilder<Splash>& t) {
    t.field("SplashImage", &Splash::SplashImage)
        .field("splashSprite", &Splash::splashSprite)
        .op("loadscene", &Splash::loadscene);
}

}  // namespace heist
