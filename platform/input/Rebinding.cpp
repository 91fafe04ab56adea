/*
 * Lists, changes and checks the places in an InputMap where an input can be bound, and gives
 * inputs readable labels. A slot names a control and a part of it; listOf() and axisNameOf() turn
 * slot and device into the list or the single name stored in the map, and reading, rebinding and
 * clearing all go through these two. rebind() makes its checks before it writes, so the map
 * changes only when the outcome is Bound. Two controls may share an input unless they belong to a
 * common group, play or menu.
 */
#include "platform/input/Rebinding.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace heist {

namespace {

// Matched by exact name against the controls in the map. A control not listed here, including one
// a player adds to the file, counts as a play control.
constexpr std::array<std::string_view, 6> kMenuControls = {"Submit", "Cancel", "Up",
                                                           "Down",   "Left",   "Right"};

bool inMenuGroup(const std::string& control) {
    return std::find(kMenuControls.begin(), kMenuControls.end(), control) != kMenuControls.end();
}
// Cancel pauses a mission as well as closing dialogs, so it belongs to both groups.
bool inPlayGroup(const std::string& control) {
    return !inMenuGroup(control) || control == "Cancel";
}
// True when both controls can be in use at the same time. Jump and Submit share no group, so both
// may have the a button; Cancel is in both groups and so clashes with Reload as well as with
// Submit.
bool shareGroup(const std::string& a, const std::string& b) {
    return (inPlayGroup(a) && inPlayGroup(b)) || (inMenuGroup(a) && inMenuGroup(b));
}

bool isTrigger(const std::string& name) {
    return name == "lefttrigger" || name == "righttrigger";
}

// Checks a name for its device and kind of input. The triggers are valid both ways: as an axis
// through SDL's axis names, as a button through isTrigger().
bool validName(InputDevice device, const std::string& name, bool axis) {
    // rebind() therefore cannot store an empty name; unbinding is done by clearBinding().
    if (name.empty()) return false;
    switch (device) {
        case InputDevice::Keyboard:
            return !axis && SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN;
        case InputDevice::Mouse:
            if (axis) return name == "x" || name == "y" || name == "wheel";
            return name == "left" || name == "middle" || name == "right" || name == "x1" ||
                   name == "x2";
        case InputDevice::Gamepad:
            if (axis)
                return SDL_GameControllerGetAxisFromString(name.c_str()) !=
                       SDL_CONTROLLER_AXIS_INVALID;
            return isTrigger(name) || SDL_GameControllerGetButtonFromString(name.c_str()) !=
                                          SDL_CONTROLLER_BUTTON_INVALID;
    }
    return false;
}

/// The list a slot keeps for a device (null when it keeps none, or a single axis name).
std::vector<std::string>* listOf(InputMap& map, const BindingSlot& slot, InputDevice device) {
    if (slot.part == SlotPart::Button) {
        for (auto& b : map.buttons)
            if (b.name == slot.control) switch (device) {
                    case InputDevice::Keyboard:
                        return &b.keys;
                    case InputDevice::Mouse:
                        return &b.mouse;
                    case InputDevice::Gamepad:
                        return &b.gamepad;
                }
        return nullptr;
    }
    // The two halves of an axis are driven by keys only, and the Axis part holds one name rather
    // than a list, which axisNameOf() finds.
    if (slot.part == SlotPart::Axis || device != InputDevice::Keyboard) return nullptr;
    for (auto& a : map.axes)
        if (a.name == slot.control)
            return slot.part == SlotPart::Negative ? &a.negative : &a.positive;
    return nullptr;
}

// The counterpart of listOf() for the Axis part. The keyboard matches neither test and ends in
// null.
std::string* axisNameOf(InputMap& map, const BindingSlot& slot, InputDevice device) {
    if (slot.part != SlotPart::Axis) return nullptr;
    for (auto& a : map.axes)
        if (a.name == slot.control) {
            if (device == InputDevice::Mouse) return &a.mouse;
            if (device == InputDevice::Gamepad) return &a.gamepad;
        }
    return nullptr;
}

bool hasControl(const InputMap& map, const BindingSlot& slot) {
    return slot.part == SlotPart::Button ? map.button(slot.control) != nullptr
                                         : map.axis(slot.control) != nullptr;
}

// Gives "Horizontal -" or "Horizontal +" for the halves of an axis, and the bare name for its Axis
// part and for buttons.
std::string describe(const BindingSlot& s) {
    switch (s.part) {
        case SlotPart::Negative:
            return s.control + " -";
        case SlotPart::Positive:
            return s.control + " +";
        default:
            return s.control;
    }
}

// bindingConflicts() goes through these, so a device missing here would not be checked.
constexpr InputDevice kDevices[] = {InputDevice::Keyboard, InputDevice::Mouse,
                                    InputDevice::Gamepad};

}  // namespace

// Three slots for each axis and one for each button: InputMap::defaults() has 8 axes and 22
// buttons, which gives 8 * 3 + 22 = 46. The order follows the map and decides which conflict
// rebind() finds first.
std::vector<BindingSlot> bindingSlots(const InputMap& map) {
    std::vector<BindingSlot> out;
    for (const auto& a : map.axes) {
        out.push_back({a.name, SlotPart::Negative});
        out.push_back({a.name, SlotPart::Positive});
        out.push_back({a.name, SlotPart::Axis});
    }
    for (const auto& b : map.buttons) out.push_back({b.name, SlotPart::Button});
    return out;
}

bool slotTakesDevice(const BindingSlot& slot, InputDevice device) {
    switch (slot.part) {
        case SlotPart::Button:
            return true;
        case SlotPart::Negative:
        case SlotPart::Positive:
            return device == InputDevice::Keyboard;
        case SlotPart::Axis:
            return device != InputDevice::Keyboard;
    }
    return false;
}

bool slotWantsAxis(const BindingSlot& slot, InputDevice device) {
    return slot.part == SlotPart::Axis && device != InputDevice::Keyboard;
}

// The kind of input must fit as well as the device. A button slot takes a trigger reported as a
// button, but refuses the same trigger reported as an axis; an Axis slot does the opposite.
bool slotAccepts(const BindingSlot& slot, InputDevice device, bool axis) {
    return slotTakesDevice(slot, device) && axis == slotWantsAxis(slot, device);
}

std::vector<std::string> slotBindings(const InputMap& map, const BindingSlot& slot,
                                      InputDevice device) {
    auto& m = const_cast<InputMap&>(map);  // read only: the helpers are shared with rebind
    if (auto* list = listOf(m, slot, device)) return *list;
    // An unbound axis gives an empty list, not a list with an empty name, or two unbound axes
    // would look like a conflict.
    if (auto* name = axisNameOf(m, slot, device))
        return name->empty() ? std::vector<std::string>{} : std::vector<std::string>{*name};
    return {};
}

// Makes `input` the first binding of its device in the slot. An unknown control returns the result
// as it was constructed; the other refusals set their own outcome.
RebindResult rebind(InputMap& map, const BindingSlot& slot, const CapturedInput& input) {
    RebindResult r;
    if (!hasControl(map, slot)) return r;
    if (!slotAccepts(slot, input.device, input.axis) ||
        !validName(input.device, input.name, input.axis)) {
        r.outcome = RebindOutcome::NotAccepted;
        return r;
    }
    // Only bindings of the same device are compared, so x on the gamepad never clashes with the
    // mouse axis x. Names are compared whatever their kind: a trigger used by an axis blocks it
    // for a button of the same group.
    for (const BindingSlot& other : bindingSlots(map)) {
        if (other == slot || !shareGroup(other.control, slot.control)) continue;
        const auto used = slotBindings(map, other, input.device);
        if (std::find(used.begin(), used.end(), input.name) != used.end()) {
            r.outcome = RebindOutcome::Conflict;
            r.conflictWith = other;
            return r;
        }
    }
    if (auto* list = listOf(map, slot, input.device)) {
        // Only the first place counts as unchanged. Choosing an input that stands second goes on
        // and moves it to the front.
        if (!list->empty() && list->front() == input.name) {
            r.outcome = RebindOutcome::Unchanged;
            return r;
        }
        // With [Return, Keypad Enter], binding Keypad Enter leaves [Return] here and [Keypad
        // Enter] after the replacement; without the erase it would be listed twice. Binding F
        // gives [F, Keypad Enter].
        std::erase(*list, input.name);  // a secondary binding moves up
        if (list->empty())
            list->push_back(input.name);
        else
            list->front() = input.name;
    } else if (auto* name = axisNameOf(map, slot, input.device)) {
        if (*name == input.name) {
            r.outcome = RebindOutcome::Unchanged;
            return r;
        }
        *name = input.name;
    } else {
        r.outcome = RebindOutcome::NotAccepted;
        return r;
    }
    r.outcome = RebindOutcome::Bound;
    return r;
}

// Removes all bindings of the device from the slot, secondary ones too. Returns whether there was
// anything to remove, so a second call gives false, as does a slot that keeps nothing for this
// device.
bool clearBinding(InputMap& map, const BindingSlot& slot, InputDevice device) {
    if (auto* list = listOf(map, slot, device)) {
        const bool had = !list->empty();
        list->clear();
        return had;
    }
    if (auto* name = axisNameOf(map, slot, device)) {
        const bool had = !name->empty();
        name->clear();
        return had;
    }
    return false;
}

// Finds clashes already in a map, such as those from an edited file, which rebind() would have
// refused. The default map gives an empty list.
std::vector<std::string> bindingConflicts(const InputMap& map) {
    std::vector<std::string> out;
    const auto slots = bindingSlots(map);
    for (std::size_t i = 0; i < slots.size(); ++i)
        for (std::size_t j = i + 1; j < slots.size(); ++j) {
            if (!shareGroup(slots[i].control, slots[j].control)) continue;
            for (InputDevice d : kDevices) {
                const auto a = slotBindings(map, slots[i], d);
                const auto b = slotBindings(map, slots[j], d);
                // One line for each shared input: if Jump and Use both have Space, the text is
                // "Jump and Use: Space".
                for (const auto& name : a)
                    if (std::find(b.begin(), b.end(), name) != b.end())
                        out.push_back(describe(slots[i]) + " and " + describe(slots[j]) + ": " +
                                      name);
            }
        }
    return out;
}

// The device and `axis` pick the table, because the same name means different things: "x" is
// "Mouse X" on the mouse but "X" as a gamepad button.
std::string inputLabel(InputDevice device, const std::string& name, bool axis) {
    struct Name {
        std::string_view from, to;
    };
    // Buttons and axes of the mouse have no name in common, so one table serves both and `axis` is
    // not needed.
    static constexpr Name kMouse[] = {{"left", "Left mouse"},     {"right", "Right mouse"},
                                      {"middle", "Middle mouse"}, {"x1", "Mouse 4"},
                                      {"x2", "Mouse 5"},          {"x", "Mouse X"},
                                      {"y", "Mouse Y"},           {"wheel", "Mouse wheel"}};
    static constexpr Name kPadButtons[] = {{"a", "A"},
                                           {"b", "B"},
                                           {"x", "X"},
                                           {"y", "Y"},
                                           {"back", "Back"},
                                           {"guide", "Guide"},
                                           {"start", "Start"},
                                           {"leftstick", "L3"},
                                           {"rightstick", "R3"},
                                           {"leftshoulder", "LB"},
                                           {"rightshoulder", "RB"},
                                           {"dpup", "D-pad up"},
                                           {"dpdown", "D-pad down"},
                                           {"dpleft", "D-pad left"},
                                           {"dpright", "D-pad right"},
                                           {"lefttrigger", "LT"},
                                           {"righttrigger", "RT"}};
    static constexpr Name kPadAxes[] = {{"leftx", "Left stick X"},   {"lefty", "Left stick Y"},
                                        {"rightx", "Right stick X"}, {"righty", "Right stick Y"},
                                        {"lefttrigger", "LT"},       {"righttrigger", "RT"}};
    auto find = [&](const auto& table) -> std::string {
        for (const Name& n : table)
            if (n.from == name) return std::string(n.to);
        // A name missing from the table is shown as it is, so a label is never empty for a bound
        // input.
        return name;
    };
    switch (device) {
        case InputDevice::Keyboard:
            return name;
        case InputDevice::Mouse:
            return find(kMouse);
        case InputDevice::Gamepad:
            return axis ? find(kPadAxes) : find(kPadButtons);
    }
    return name;
}

}  // namespace heist
