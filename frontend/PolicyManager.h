#pragma once
// PolicyManager: the one-time privacy-policy consent of the splash scene.
//
// Shows `PolicyPanel` until the user has accepted once ("PrivacyPolicy" = 1) and raises
// `OnAcceptPolicy` whenever the game may go on: at creation when consent was given on an
// earlier start, or when the user accepts. On iPhone the consent object switches itself off
// at creation and does nothing else.
#include <string>

#include "platform/core/EventHook.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class PolicyManager : public ScriptComponent {
public:
    /// The consent panel.
    Ref<SceneObject> PolicyPanel;
    /// Address of the privacy-policy web page (http or https).
    std::string url = "http://127.0.0.1/privacy";
    /// Raised when consent exists.
    EventHook OnAcceptPolicy;

    void onCreate() override;

    /// Consent given earlier: raise the hook and hide the panel; otherwise show the panel.
    void ShowPolicy();
    /// Opens `url` in the browser (the panel's link button).
    void VisitWebsite();
    /// The panel's accept button: raise the hook, store the consent, hide the panel, report.
    void AcceptOurPrivacyPolicy();

    static void reflect(TypeBuilder<PolicyManager>& t);
};

}  // namespace heist
