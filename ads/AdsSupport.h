#pragma once
// What the ad components share: reachability as the ad code sees it, the ad SDK's clients,
// and the messages of the rewarded flows.
#include <memory>
#include <string>

namespace heist {

class Engine;
class AdClient;
class SceneObject;

/// The platform's network reachability is anything but not-reachable.
bool deviceReachable(Engine& engine);

/// The ad SDK's client of a network ("AdMob", "AppLovin"), configured from the facade (ad
/// server, consent from "PrivacyPolicy"); null when the run has no ad SDK (logged once).
std::shared_ptr<AdClient> adClient(Engine& engine, const std::string& network);

/// True once the player has accepted the privacy policy ("PrivacyPolicy" = 1).
bool consentGiven(Engine& engine);

/// Sends message `op` to `target` when it still exists.
void sendTo(SceneObject* target, const char* op);

}  // namespace heist
