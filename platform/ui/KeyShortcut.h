#pragma once
// KeyShortcut: a named button of the controls ("Cancel", "Pause", "Submit" ...) that raises
// `onPressed` while its object is active: Escape closes a dialog, P pauses a mission.
//
// Several shortcuts may listen to one button (the HUD's Pause opens the pause dialog, the
// dialog's Pause closes it): a press goes to one of them only, the topmost - the highest
// `priority`, then the one latest in hierarchy order, which is drawn last and so lies on top.
// The navigation service (platform/input/UiNavigator) hands the presses out at the start of
// each frame.
#include <string>
#include <vector>

#include "platform/core/EventHook.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class Engine;
template <class T>
class TypeBuilder;

class KeyShortcut : public ScriptComponent {
public:
    /// Name of the input button (see the control map).
    std::string button;
    /// Breaks ties between shortcuts of one button: the higher takes the press.
    int priority = 0;
    EventHook onPressed;

    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<KeyShortcut>& t);

    /// Raises the hook of the topmost running shortcut of `engine` for each button that went
    /// down this frame. Returns the number of hooks raised.
    static int dispatchPresses(Engine& engine);

private:
    static std::vector<KeyShortcut*>& live();
};

}  // namespace heist
