#pragma once
// KeyBindings: the controls page of the options dialog. Every named axis and button of the
// control map is listed as slots (platform/input/Rebinding.h: "Move left", "Move right", "Move
// (stick)", "Jump", ...), a page of `rows` at a time; each row shows the slot's primary binding
// on the keyboard, the mouse and the gamepad. Clicking a cell waits for the next press on that
// device (Escape cancels, Backspace clears the binding) and binds it, unless another control
// already has that input: then the binding is refused and `messageLabel` names the control
// that has it. Every change is written to the input map file at once and holds in the next
// run; reset puts the default controls back.
//
// A row is an object with children "Name" (TextLabel) and "Keyboard", "Mouse", "Gamepad"
// (UiButtons whose caption shows the binding). Cells are numbered row x 3 + device (0
// keyboard, 1 mouse, 2 gamepad) for `pick`.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"
#include "platform/input/Rebinding.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class ControlMap;

class KeyBindings : public ScriptComponent {
public:
    std::vector<Ref<SceneObject>> rows;
    Ref<TextLabel> pageLabel;     ///< "2 / 6"
    Ref<TextLabel> messageLabel;  ///< what happened, or what to press
    Color infoColor{0.75f, 0.82f, 0.95f, 1};
    Color refusedColor{1, 0.45f, 0.35f, 1};
    Color boundColor{0.55f, 0.9f, 0.55f, 1};

    /// Waits for a press for the slot in row `cell / 3` on device `cell % 3`.
    void pick(int cell);
    /// Stops waiting for a press.
    void cancel();
    void nextPage();
    void previousPage();
    /// Puts the default controls back (and writes them to the file).
    void resetDefaults();
    /// A press as the devices would deliver it, for scripts and tests: "key:Space",
    /// "mouse:left", "mouse-axis:x", "pad:a", "pad-axis:leftx". Ignored when nothing waits.
    void press(const std::string& input);

    /// The slots listed, in order, and the first one of the page shown.
    const std::vector<BindingSlot>& slots() const { return slots_; }
    int page() const { return page_; }
    int pageCount() const;
    /// How the page names a slot ("Move left", "Jump").
    static std::string slotName(const BindingSlot& slot);

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;
    static void reflect(TypeBuilder<KeyBindings>& t);

private:
    ControlMap& controls();
    void take(const CapturedInput& input);
    void redraw();
    void say(const std::string& text, Color color);
    std::vector<BindingSlot> slots_;
    int page_ = 0;
    int waitingSlot_ = -1;  // index into slots_
    InputDevice waitingDevice_ = InputDevice::Keyboard;
};

}  // namespace heist
