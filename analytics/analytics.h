#pragma once
// analytics: the relay between user actions and the event builders. One operation per action,
// each calling one CustomAnalytics builder with fixed labels. Scene-bound: every scene whose
// actions report holds one; the latest created registers in `instance`.
//
// Level number: the level events carry the mission index ("SelectedLevel", the mission being
// played or just played) in decimal digits.
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class analytics : public ScriptComponent {
public:
    /// The registered relay; a later relay replaces an earlier one.
    static inline Ref<analytics> instance;

    /// The registered relay, or null. A missing relay is logged as an error once (until a
    /// relay registers again), naming `caller`; callers then skip the report.
    static analytics* live(std::string_view caller);

    void onCreate() override;

    // Splash and menu.
    void Accept_PolicyPanel();
    void Yes_ExitPanel();
    void No_Exitpanel();
    void More_Mainmeu();
    void Rateus_Mainmenu();
    void show_Privacy();
    void Exitbtn_Mainmenu();
    void Playbtn_Mainmenu();
    void PlayerSelectionbtn();
    void lvl_Backbtn();
    void lvl_Playbtn();
    /// A mission button pressed: carries the current "SelectedLevel".
    void lvl_Selectbtn();
    /// A mission button pressed, carrying the index of the button's mission.
    void lvl_Selectbtn(int missionIndex);
    void MissionSelection(const std::string& name);
    // Gameplay.
    void Pauselvlbtn();
    void Pause_Resumebtn();
    void Pasue_Restart();
    void Complete_Mainmenu();
    void Complete_Nextbtn();
    void lvl_fail();
    void lvl_win();
    void TimesUpLvlFail();
    void Loading();

    static void reflect(TypeBuilder<analytics>& t);

private:
    /// The level number of the level events, as decimal text.
    std::string levelNumber() const;
};

}  // namespace heist
