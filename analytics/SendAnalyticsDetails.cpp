/*
 * Links a button's click to the ad facade, passing a fixed event name with the scene and reason
 * held in the component's fields. The listener is added on the first frame, and reflect() exposes
 * the fields and the report operation by name.
 */
#include "analytics/SendAnalyticsDetails.h"

#include "ads/AdsManager_QT.h"
#include "platform/core/Codecs.h"
#include "platform/core/Log.h"
#include "platform/ui/UiButton.h"

namespace heist {

const std::vector<std::pair<std::string_view, EventType>>& EnumNames<EventType>::names() {
    static const std::vector<std::pair<std::string_view, EventType>> n = {
        {"RewardedAd", EventType::RewardedAd}};
    return n;
}

void SendAnalyticsDetails::onFirstFrame() {
    auto* button = getComponent<UiButton>();
    if (!button) {
        Log::error("SendAnalyticsDetails on " + object().path() + ": no UiButton on this object");
        return;
    }
    // The listener captures a Ref instead of `this` and checks it on each click, so a component
    // that is gone by then is skipped.
    Ref<SendAnalyticsDetails> self(this);
    button->onClick.addListener([self] {
        if (auto* s = self.get()) s->ReportClickedEvent();
    });
}

void SendAnalyticsDetails::ReportClickedEvent() {
    if (eventType != EventType::RewardedAd) return;
    // With no live facade the click goes unreported.
    if (auto* ads = AdsManager_QT::live("SendAnalyticsDetails"))
        ads->SendAnalytics("RewardedAd", SceneName, ReasonForCallingAd);
}

void SendAnalyticsDetails::reflect(TypeBuilder<SendAnalyticsDetails>& t) {
    t.field("eventType", &SendAnalyticsDetails::eventType)
        .field("SceneName", &SendAnalyticsDetails::SceneName)
        .field("ReasonForCallingAd", &SendAnalyticsDetails::ReasonForCallingAd)
        .op("ReportClickedEvent", &SendAnalyticsDetails::ReportClickedEvent);
}

}  // namespace heist
