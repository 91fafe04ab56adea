/*
 * Gates the game behind a stored consent flag. Creation goes straight to ShowPolicy, which either
 * raises the hook or puts up the panel; accepting raises the same hook and stores the flag that
 * ShowPolicy reads on later starts.
 */
#include "frontend/PolicyManager.h"

#include "analytics/analytics.h"
#include "frontend/FieldCheck.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "progress/SavedKeys.h"

namespace heist {

void PolicyManager::onCreate() {
    if (engine().device().platform() == "IPhonePlayer") {
        object().setActive(false);
        return;
    }
    ShowPolicy();
}

void PolicyManager::ShowPolicy() {
    // A flag that was never stored reads as 0 and counts as not accepted. Calling this again after
    // consent raises the hook again, so its listeners must tolerate repeats.
    if (engine().settings().getInt(keys::PrivacyPolicy, 0) == 1) {
        OnAcceptPolicy.invoke();
        setShown(PolicyPanel, false, *this, "PolicyPanel");
    } else {
        setShown(PolicyPanel, true, *this, "PolicyPanel");
    }
}

void PolicyManager::VisitWebsite() {
    engine().device().openUrl(url);
}

// Consent is stored and the panel hidden whether or not analytics is live.
void PolicyManager::AcceptOurPrivacyPolicy() {
    OnAcceptPolicy.invoke();
    engine().settings().setInt(keys::PrivacyPolicy, 1);
    setShown(PolicyPanel, false, *this, "PolicyPanel");
    if (analytics* a = analytics::live("PolicyManager.AcceptOurPrivacyPolicy"))
        a->Accept_PolicyPanel();
}

void PolicyManager::reflect(TypeBuilder<PolicyManager>& t) {
    t.field("PolicyPanel", &PolicyManager::PolicyPanel)
        .field("url", &PolicyManager::url)
        .field("OnAcceptPolicy", &PolicyManager::OnAcceptPolicy)
        .op("ShowPolicy", &PolicyManager::ShowPolicy)
        .op("VisitWebsite", &PolicyManager::VisitWebsite)
        .op("AcceptOurPrivacyPolicy", &PolicyManager::AcceptOurPrivacyPolicy);
}

}  // namespace heist
