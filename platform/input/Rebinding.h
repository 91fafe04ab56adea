#pragma once
// Rebinding: the player's changes to the control map (InputMap), one binding at a time.
//
// A control map is edited through slots. A button is one slot; an axis is three: its negative
// keys, its positive keys, and the axis itself (a mouse axis and a gamepad axis). Each slot
// takes inputs of some devices: keys go to buttons and to an axis's key slots, mouse buttons
// and gamepad buttons (and triggers, which read as buttons past half travel) to buttons, mouse
// axes and gamepad axes to the axis slot.
//
// A slot's *primary* binding on a device is the first entry of its list for that device;
// rebinding replaces it and keeps the others (the arrow keys stay on Horizontal when A is
// rebound). One input may drive only one control of a group at a time: the game's controls
// (movement, look, actions, Pause and Cancel, which pauses a mission) are one group, the
// menu's (Submit, Cancel, Up, Down, Left, Right) another. A binding that would give an input
// a second meaning in a group is refused, naming the control that has it.
#include <optional>
#include <string>
#include <vector>

#include "platform/input/InputMap.h"

namespace heist {

enum class InputDevice { Keyboard, Mouse, Gamepad };

/// Which part of a control a slot edits.
enum class SlotPart { Button, Negative, Positive, Axis };

struct BindingSlot {
    std::string control;  ///< the axis or button name
    SlotPart part = SlotPart::Button;
    bool operator==(const BindingSlot&) const = default;
};

/// What the player pressed while a binding was captured. Names are the control map's own:
/// SDL key names, mouse buttons (left, middle, right, x1, x2), mouse axes (x, y, wheel),
/// gamepad buttons (a, b, ..., lefttrigger, righttrigger) and gamepad axes (leftx, ...).
struct CapturedInput {
    InputDevice device = InputDevice::Keyboard;
    std::string name;
    bool axis = false;  ///< a mouse or gamepad axis rather than a button
};

enum class RebindOutcome {
    Bound,        ///< the slot's primary binding on that device is now the input
    Unchanged,    ///< it already was
    Conflict,     ///< refused: another control of the group has the input (`conflictWith`)
    NotAccepted,  ///< refused: the slot takes no input of that kind (a key for an axis)
    NoSuchSlot,   ///< the control is not in the map
};

struct RebindResult {
    RebindOutcome outcome = RebindOutcome::NoSuchSlot;
    /// For a conflict: the slot that has the input.
    BindingSlot conflictWith;
};

/// Every slot of `map`, in the map's order: each axis's negative, positive and axis slots,
/// then each button.
std::vector<BindingSlot> bindingSlots(const InputMap& map);

/// Whether `slot` takes inputs of `device`, and of axes or buttons.
bool slotAccepts(const BindingSlot& slot, InputDevice device, bool axis);
/// Whether `slot` takes any input of `device`.
bool slotTakesDevice(const BindingSlot& slot, InputDevice device);
/// Whether a capture for `slot` on `device` waits for an axis (true) or a press (false).
bool slotWantsAxis(const BindingSlot& slot, InputDevice device);

/// The slot's bindings on `device`, primary first (empty when none or not accepted).
std::vector<std::string> slotBindings(const InputMap& map, const BindingSlot& slot,
                                      InputDevice device);

/// Makes `input` the primary binding of `slot` on its device, or refuses (see RebindOutcome).
/// `map` changes only when the result is Bound.
RebindResult rebind(InputMap& map, const BindingSlot& slot, const CapturedInput& input);
/// Removes every binding of `slot` on `device`. False when there was none.
bool clearBinding(InputMap& map, const BindingSlot& slot, InputDevice device);

/// The slots that share an input with another slot of a group, as "<slot> and <slot>: <input>"
/// lines (the defaults have none; a hand-edited file may).
std::vector<std::string> bindingConflicts(const InputMap& map);

/// How the options name an input: "Space", "Left mouse", "Mouse X", "A", "Left stick X", "RT".
std::string inputLabel(InputDevice device, const std::string& name, bool axis);

}  // namespace heist
