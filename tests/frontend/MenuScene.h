/*
 * Builds the menu scene as YAML text for the tests that start it. Two loops first write the
 * repeated entries, the mission buttons and the store models, and the fixed text is then joined
 * around them. Components name other objects by slash-separated paths from a root object, such as
 * UI/Levels/Buttons, so an object can't be renamed or moved without changing the paths that lead
 * to it. The function keeps no state and returns a new string on each call.
 */
#pragma once
// A compact main menu for the menu and store tests: the controller, five mission buttons
// (each with its lock overlay first), the store view with four characters, a settings dialog
// with volume controls and the loading read-out.
#include <string>

namespace heist::test {

inline std::string menuScene() {
    std::string missions;
    // The spaces at the start of these strings are YAML structure: fourteen put a button one level
    // below the "children:" of Buttons, which stands at twelve.
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        // The argument counts from zero, so L0 calls selectLevel with 0 and L4 with 4.
        missions += "              - name: L" + n + "\n" +
                    "                components: [{type: UiButton, onClick: [{target: Menu, "
                    "component: MainMenu_Manager, "
                    "op: selectLevel, arg: " +
                    n + "}]}]\n" +
                    "                children: [{name: Lock, components: [{type: Panel}]}]\n";
    }
    std::string models;
    // M0 is written without an "active" key and M1 to M3 with "active: false", so one model is on
    // at the start. The count must match the four Models paths listed under objectSelected in the
    // store.
    for (int i = 0; i < 4; ++i)
        models += std::string("      - {name: M") + std::to_string(i) +
                  (i == 0 ? "" : ", active: false") + "}\n";
    // Each raw string ends with a line break straight after an open "children:" key, so the
    // generated entries begin on their own line and become that key's list.
    return R"(objects:
  - name: Analytics
    components: [{type: analytics}]
  - name: Menu
    components:
      - type: MainMenu_Manager
        loading_Text: UI/Loading/Percent
        loadingPanel: UI/Loading
        mainMenu: UI/Main
        settingsDialoug: UI/Settings
        soundButton: UI/Main/Sound
        soundOn: on.png
        SoundOff: off.png
        levelSelection: UI/Levels
        levelsParent: UI/Levels/Buttons
        selectionScene: Store
        UserCoins: [UI/Main/Coins, UI/Levels/Coins, Store/Coins]
        privacyUrl: "http://127.0.0.1/p"
        moreAppsUrl: "http://127.0.0.1/m"
        rateUsUrl: "https://127.0.0.1/r"
  - name: UI
    components: [{type: Canvas}]
    children:
      - name: Main
        components: [{type: Panel}]
        children:
          - {name: Coins, components: [{type: TextLabel}]}
          - {name: Sound, components: [{type: ImageView, picture: on.png}]}
      - name: Levels
        active: false
        components: [{type: Panel}]
        children:
          - {name: Coins, components: [{type: TextLabel}]}
          - name: Buttons
            children:
)" + missions +
           R"(
      - name: Settings
        active: false
        components:
          - {type: Panel}
          - {type: VolumeSettings, volumeLabel: UI/Settings/Vol, sfxVolumeLabel: UI/Settings/Sfx}
        children:
          - {name: Vol, components: [{type: TextLabel}]}
          - {name: Sfx, components: [{type: TextLabel}]}
      - name: Loading
        active: false
        components: [{type: Panel}]
        children:
          - {name: Percent, components: [{type: TextLabel}]}
  - name: Store
    active: false
    components:
      - type: SelectionStoreHandler
        objectSelected: [Models/M0, Models/M1, Models/M2, Models/M3]
        leftButton: Store/Left
        rightButton: Store/Right
        selectPlayer: Store/Select
        buyPlayer: Store/Buy
        costOfPlayer: Store/Price
        costOfPlayerText: Store/Price/Amount
        notEnoughCoins: Store/NotEnough
    children:
      - {name: Coins, components: [{type: TextLabel}]}
      - {name: Left}
      - {name: Right}
      - {name: Select}
      - {name: Buy}
      - name: Price
        children: [{name: Amount, components: [{type: TextLabel}]}]
      - {name: NotEnough, active: false}
  - name: Models
    children:
)" + models;
}

}  // namespace heist::test
