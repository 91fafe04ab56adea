#pragma once
// OptionsDialog: the options dialog's pages (game, look, controls) behind a row of tabs. One
// page shows at a time; its tab is drawn as the accent button. The dialog plays the interface
// click for its buttons, so it works the same in the menu and over the pause screen.
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class OptionsDialog : public ScriptComponent {
public:
    std::vector<Ref<SceneObject>> pages;
    /// One tab button per page, in the same order (optional).
    std::vector<Ref<SceneObject>> tabs;
    /// The page shown when the dialog opens.
    int page = 0;

    void showPage(int index);
    /// The interface click (the sound manager's), when one runs.
    void click();
    /// Hides the dialog.
    void close();

    void onEnable() override;
    static void reflect(TypeBuilder<OptionsDialog>& t);
};

}  // namespace heist
