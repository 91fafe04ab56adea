#pragma once
// SendAnalyticsDetails: placed on a button; reports the button's clicks through the ad
// facade's three-part analytics entry (which records nothing).
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

enum class EventType { RewardedAd = 0 };
template <>
struct EnumNames<EventType> {
    static const std::vector<std::pair<std::string_view, EventType>>& names();
};

class SendAnalyticsDetails : public ScriptComponent {
public:
    EventType eventType = EventType::RewardedAd;
    std::string SceneName = "MainMenu";
    std::string ReasonForCallingAd = "Get Coins";

    /// Subscribes ReportClickedEvent to the click of the UiButton on this object.
    void onFirstFrame() override;
    void ReportClickedEvent();

    static void reflect(TypeBuilder<SendAnalyticsDetails>& t);
};

}  // namespace heist
