/*
 * Asks deviceReachable on every update and sets the panel active to the opposite of the answer;
 * the same check can also be started through its reflected op.
 */
#include "ads/InternetChecker.h"

#include "ads/AdsSupport.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"

namespace heist {

void InternetChecker::onFirstFrame() {
    instance = Ref<InternetChecker>(this);
    engine().keepAcrossLoads(&object());
}

void InternetChecker::onUpdate() {
    CheckInternetConn();
}

void InternetChecker::CheckInternetConn() {
    // An unset or vanished panel is skipped, and the next update tries again.
    if (SceneObject* panel = internetPanel.get()) panel->setActive(!deviceReachable(engine()));
}

void InternetChecker::reflect(TypeBuilder<InternetChecker>& t) {
    t.field("internetPanel", &InternetChecker::internetPanel)
        .op("CheckInternetConn", &InternetChecker::CheckInternetConn);
}

}  // namespace heist
