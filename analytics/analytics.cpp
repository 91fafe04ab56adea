/*
 * Maps each user action to one event builder call with fixed labels, adding the mission index
 * where the action concerns a mission. Callers fetch the relay through live(), which depends on
 * onCreate() having registered it. The labels are data that the mission funnel later matches by
 * exact text, so renaming one changes what is counted.
 */
#include "analytics/analytics.h"

#include "analytics/CustomAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/SavedKeys.h"

namespace heist {

namespace {
// Shared by all callers: only the first one to find no relay is named in the log, until onCreate()
// clears the flag.
bool gMissingReported = false;
}

analytics* analytics::live(std::string_view caller) {
    if (analytics* a = instance.get()) return a;
    if (!gMissingReported) {
        gMissingReported = true;
        Log::error("analytics: no analytics relay in the scene; " + std::string(caller) +
                   " and later reports are skipped");
    }
    return nullptr;
}

void analytics::onCreate() {
    // The newest relay takes over the registration, and clearing the flag lets a later absence be
    // logged again.
    instance = Ref<analytics>(this);
    gMissingReported = false;
}

std::string analytics::levelNumber() const {
    // Read at the moment of the call, so the setting must still hold the intended mission. An
    // unset value reports as "0".
    return std::to_string(engine().settings().getInt(keys::SelectedLevel, 0));
}

void analytics::Accept_PolicyPanel() {
    CustomAnalytics::logLevelStarted("Policy_Accept", "");
}
void analytics::Yes_ExitPanel() {
    CustomAnalytics::logLevelStarted("Exit_Yes", "");
}
void analytics::No_Exitpanel() {
    CustomAnalytics::logLevelStarted("Exit_No", "");
}
void analytics::More_Mainmeu() {
    // The trailing space is part of the label, here and in the similar menu labels below.
    CustomAnalytics::logLevelStarted("More ", "");
}
void analytics::Rateus_Mainmenu() {
    CustomAnalytics::logLevelStarted("Rate ", "");
}
void analytics::show_Privacy() {
    CustomAnalytics::logLevelStarted("Privacy Panel", "");
}
void analytics::Exitbtn_Mainmenu() {
    CustomAnalytics::logLevelStarted("Exit ", "");
}
void analytics::Playbtn_Mainmenu() {
    CustomAnalytics::logLevelStarted("Play ", "");
}
void analytics::PlayerSelectionbtn() {
    CustomAnalytics::logLevelStarted("PlayerSelectBtn", "PlayerSelection");
}
void analytics::lvl_Backbtn() {
    CustomAnalytics::logLevelStarted("levelBackBtn", "levelSelection");
}
void analytics::lvl_Playbtn() {
    CustomAnalytics::logLevelStarted("levelPlayBtn", "levelSelection");
}
void analytics::lvl_Selectbtn() {
    CustomAnalytics::logLevelStarted("LevelSelection", levelNumber());
}
void analytics::lvl_Selectbtn(int missionIndex) {
    // Takes the index from the caller, so the report does not depend on "SelectedLevel" having
    // been updated first.
    CustomAnalytics::logLevelStarted("LevelSelection", std::to_string(missionIndex));
}
void analytics::MissionSelection(const std::string& name) {
    CustomAnalytics::logLevelStarted("MissionSelection", name);
}
void analytics::Pauselvlbtn() {
    CustomAnalytics::logLevelStarted("GP_Pause_Home", "");
}
void analytics::Pause_Resumebtn() {
    CustomAnalytics::logLevelStarted("GP_Resume", "");
}
void analytics::Pasue_Restart() {
    // Carries no mission index; the funnel works out the mission from the session's earlier
    // events.
    CustomAnalytics::logLevelStarted("GP_Pause_Restart", "");
}
void analytics::Complete_Mainmenu() {
    CustomAnalytics::logLevelStarted("GP_Success_Home", "");
}
void analytics::Complete_Nextbtn() {
    // The funnel takes this number as the finished mission and guesses the next as one more, so
    // report before "SelectedLevel" moves on.
    CustomAnalytics::logLevelStarted("CompleteNextBtn", levelNumber());
}
void analytics::lvl_fail() {
    CustomAnalytics::logLevelFailed("Fail", levelNumber());
}
void analytics::lvl_win() {
    CustomAnalytics::logLevelCompleted("Success", levelNumber());
}
void analytics::TimesUpLvlFail() {
    // The funnel tells time-ups from other failures by this exact label, exclamation marks
    // included.
    CustomAnalytics::logLevelFailed("TimesUp!!", levelNumber());
}
void analytics::Loading() {
    // Sent as a design event because the funnel expects the bare name "Loading", with no level
    // prefix or index.
    CustomAnalytics::logDesignEvent("Loading");
}

void analytics::reflect(TypeBuilder<analytics>& t) {
    using A = analytics;
    // `lvl_Selectbtn` is overloaded, so the cast selects the version without arguments. The one
    // taking an index is not registered here.
    t.op("Accept_PolicyPanel", &A::Accept_PolicyPanel)
        .op("Yes_ExitPanel", &A::Yes_ExitPanel)
        .op("No_Exitpanel", &A::No_Exitpanel)
        .op("More_Mainmeu", &A::More_Mainmeu)
        .op("Rateus_Mainmenu", &A::Rateus_Mainmenu)
        .op("show_Privacy", &A::show_Privacy)
        .op("Exitbtn_Mainmenu", &A::Exitbtn_Mainmenu)
        .op("Playbtn_Mainmenu", &A::Playbtn_Mainmenu)
        .op("PlayerSelectionbtn", &A::PlayerSelectionbtn)
        .op("lvl_Backbtn", &A::lvl_Backbtn)
        .op("lvl_Playbtn", &A::lvl_Playbtn)
        .op("lvl_Selectbtn", static_cast<void (A::*)()>(&A::lvl_Selectbtn))
        .op("MissionSelection", &A::MissionSelection)
        .op("Pauselvlbtn", &A::Pauselvlbtn)
        .op("Pause_Resumebtn", &A::Pause_Resumebtn)
        .op("Pasue_Restart", &A::Pasue_Restart)
        .op("Complete_Mainmenu", &A::Complete_Mainmenu)
        .op("Complete_Nextbtn", &A::Complete_Nextbtn)
        .op("lvl_fail", &A::lvl_fail)
        .op("lvl_win", &A::lvl_win)
        .op("TimesUpLvlFail", &A::TimesUpLvlFail)
        .op("Loading", &A::Loading);
}

}  // namespace heist
