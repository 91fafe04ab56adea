/*
 * Shows the control bindings as pages of rows, one slot per row with a cell per device, and lets
 * the player rebind or clear them. pick() starts a capture on the shared ControlMap and remembers
 * the slot and device; onUpdate() polls for the captured input and hands it to take(), which edits
 * a copy of the input map and installs it only if the change is accepted. press() feeds a textual
 * input through the same route. slots_ is a list derived from the map, so it is rebuilt after the
 * map may have changed, and redraw() follows each change of page, wait or bindings.
 */
#include "frontend/KeyBindings.h"

#include <algorithm>
#include <string_view>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/ControlMap.h"
#include "platform/ui/UiButton.h"

namespace heist {

namespace {

// The labels for one axis control: its negative half, its positive half and the axis as a whole.
struct SlotNames {
    std::string_view control, negative, positive, axis;
};
// What the page calls each control; others show their own names.
constexpr SlotNames kAxisNames[] = {
    {"Horizontal", "Move left", "Move right", "Move sideways (stick)"},
    {"Vertical", "Move back", "Move forward", "Move forward/back (stick)"},
    {"Mouse X", "Turn left", "Turn right", "Turn (mouse)"},
    {"Mouse Y", "Look down", "Look up", "Look up/down (mouse)"},
    {"Look X", "Turn left, stick speed", "Turn right, stick speed", "Turn (stick)"},
    {"Look Y", "Look down, stick speed", "Look up, stick speed", "Look up/down (stick)"},
    {"Mouse Scroll Wheel", "Zoom out", "Zoom in", "Zoom (wheel)"},
    {"Lean", "Lean left", "Lean right", "Lean (axis)"},
};
struct ButtonName {
    std::string_view control, name;
};
constexpr ButtonName kButtonNames[] = {
    {"Fire1", "Fire"},
    {"Fire2", "Aim"},
    {"Fire3", "Fire (third)"},
    {"Use", "Use"},
    {"Run", "Run"},
    {"Camera", "Switch view"},
    {"Grenade", "Throw"},
    {"Prone", "Lie down"},
    {"Melee", "Melee"},
    {"Submit", "Menu: choose"},
    {"Cancel", "Back / pause"},
    {"Up", "Menu: up"},
    {"Down", "Menu: down"},
    {"Left", "Menu: left"},
    {"Right", "Menu: right"},
};

// Both arrays share one index, which is also the cell's column in pick(). The names must match the
// child objects in each row, and take() indexes them by the InputDevice value, so the enum has to
// keep this order too.
const char* const kCellNames[] = {"Keyboard", "Mouse", "Gamepad"};
constexpr InputDevice kDevices[] = {InputDevice::Keyboard, InputDevice::Mouse,
                                    InputDevice::Gamepad};

std::string prompt(InputDevice d, bool axis) {
    switch (d) {
        case InputDevice::Keyboard:
            return "Press a key";
        case InputDevice::Mouse:
            return axis ? "Move the mouse or turn its wheel" : "Press a mouse button";
        case InputDevice::Gamepad:
            return axis ? "Push a stick or a trigger" : "Press a gamepad button";
    }
    // Reached only by a value outside the three devices above.
    return "Press";
}

}  // namespace

// Looks the control up in the table for its kind of slot. A control without an entry keeps its own
// name, with a sign for half an axis: the negative part of "Steer" becomes "Steer -".
std::string KeyBindings::slotName(const BindingSlot& slot) {
    if (slot.part == SlotPart::Button) {
        for (const ButtonName& b : kButtonNames)
            if (b.control == slot.control) return std::string(b.name);
        return slot.control;
    }
    for (const SlotNames& a : kAxisNames)
        if (a.control == slot.control) switch (slot.part) {
                case SlotPart::Negative:
                    return std::string(a.negative);
                case SlotPart::Positive:
                    return std::string(a.positive);
                default:
                    return std::string(a.axis);
            }
    switch (slot.part) {
        case SlotPart::Negative:
            return slot.control + " -";
        case SlotPart::Positive:
            return slot.control + " +";
        default:
            return slot.control;
    }
}

ControlMap& KeyBindings::controls() {
    return ControlMap::install(engine());
}

// Rounds up, so 45 slots on 10 rows give (45 + 9) / 10 = 5 pages. Both lower limits of 1 matter:
// the inner one prevents a division by zero without rows, the outer one keeps the modulo in the
// page steps valid when there are no slots.
int KeyBindings::pageCount() const {
    const int per = std::max<int>(1, static_cast<int>(rows.size()));
    return std::max(1, (static_cast<int>(slots_.size()) + per - 1) / per);
}

// The page last shown is kept, but clamped in case the slot list is now shorter.
void KeyBindings::onEnable() {
    slots_ = bindingSlots(controls().map());
    page_ = std::clamp(page_, 0, pageCount() - 1);
    waitingSlot_ = -1;
    say("Click a binding to change it", infoColor);
    redraw();
}

// Ends a pending capture with the page, so that the next input is not taken for a binding nobody
// is waiting for.
void KeyBindings::onDisable() {
    if (waitingSlot_ >= 0)
        if (ControlMap* c = ControlMap::of(engine())) c->cancelCapture();
    waitingSlot_ = -1;
}

// Cells are numbered row by row, three to a row. Cell 7 is row 2, column 1 (mouse); on page 1 with
// 10 rows that is slot 12.
void KeyBindings::pick(int cell) {
    if (cell < 0) return;
    const int row = cell / 3;
    const InputDevice device = kDevices[cell % 3];
    const int index = page_ * static_cast<int>(rows.size()) + row;
    // The last page can have fewer slots than rows, so a valid row may still have no slot.
    if (row >= static_cast<int>(rows.size()) || index >= static_cast<int>(slots_.size())) return;
    const BindingSlot& slot = slots_[static_cast<std::size_t>(index)];
    if (!slotTakesDevice(slot, device)) return;
    const bool axis = slotWantsAxis(slot, device);
    controls().beginCapture(device, axis);
    waitingSlot_ = index;
    waitingDevice_ = device;
    say(prompt(device, axis) + " for " + slotName(slot) + "  (Esc cancels, Backspace clears)",
        infoColor);
    redraw();
}

// Does nothing unless a wait is on, so the paging and reset methods can call it first without
// overwriting the message.
void KeyBindings::cancel() {
    if (waitingSlot_ < 0) return;
    controls().cancelCapture();
    waitingSlot_ = -1;
    say("Not changed", infoColor);
    redraw();
}

// The wait is ended before the page turns, as its cell would no longer be in view. Paging wraps
// from the last page to the first.
void KeyBindings::nextPage() {
    cancel();
    page_ = (page_ + 1) % pageCount();
    redraw();
}

void KeyBindings::previousPage() {
    cancel();
    // Adding the page count keeps the left side of the modulo from going negative: on page 0 of 4
    // this is 3 % 4 = 3.
    page_ = (page_ + pageCount() - 1) % pageCount();
    redraw();
}

void KeyBindings::resetDefaults() {
    cancel();
    controls().replace(InputMap::defaults());
    slots_ = bindingSlots(controls().map());
    say("The default controls are back", boundColor);
    redraw();
}

// Takes "kind:name", split at the first colon, and delivers it as if a device had sent it. Without
// a pending capture it has no effect.
void KeyBindings::press(const std::string& input) {
    const auto colon = input.find(':');
    if (colon == std::string::npos) {
        Log::error("KeyBindings on " + object().path() + ": '" + input +
                   "' is not a press (key:Space, mouse:left, mouse-axis:x, pad:a, pad-axis:leftx)");
        return;
    }
    const std::string kind = input.substr(0, colon), name = input.substr(colon + 1);
    CapturedInput in{InputDevice::Keyboard, name, false};
    if (kind == "mouse" || kind == "mouse-axis") in.device = InputDevice::Mouse;
    if (kind == "pad" || kind == "pad-axis") in.device = InputDevice::Gamepad;
    in.axis = kind == "mouse-axis" || kind == "pad-axis";
    if (!controls().capture()) return;
    controls().deliver(in);
    // Collected at once, so the result is in place on return instead of at the next update.
    if (auto c = controls().takeCaptured()) take(*c);
}

void KeyBindings::onUpdate() {
    if (waitingSlot_ < 0) return;
    if (auto c = controls().takeCaptured()) {
        take(*c);
    } else if (!controls().capture()) {
        waitingSlot_ = -1;  // someone else ended the wait
        redraw();
    }
}

// Finishes the wait with one input. The wait is cleared before the redraw at the end, otherwise
// the cell would go on showing "...".
void KeyBindings::take(const CapturedInput& input) {
    if (waitingSlot_ < 0 || waitingSlot_ >= static_cast<int>(slots_.size())) return;
    const BindingSlot slot = slots_[static_cast<std::size_t>(waitingSlot_)];
    const InputDevice device = waitingDevice_;
    waitingSlot_ = -1;
    const std::string name = slotName(slot);
    // Escape and Backspace are commands here, whichever device is awaited, so this page cannot
    // bind either key.
    if (input.device == InputDevice::Keyboard && input.name == "Escape") {
        say("Not changed", infoColor);
    } else if (input.device == InputDevice::Keyboard && input.name == "Backspace") {
        InputMap m = controls().map();
        if (clearBinding(m, slot, device)) controls().replace(std::move(m));
        say(name + ": nothing on the " + std::string(kCellNames[static_cast<int>(device)]),
            boundColor);
    } else {
        // rebind() works on a copy, and only the Bound case installs it; a conflict or refusal
        // leaves the live controls untouched.
        InputMap m = controls().map();
        const RebindResult r = rebind(m, slot, input);
        const std::string label = inputLabel(input.device, input.name, input.axis);
        switch (r.outcome) {
            case RebindOutcome::Bound:
                controls().replace(std::move(m));
                say(name + ": " + label, boundColor);
                break;
            case RebindOutcome::Unchanged:
                say(name + " already uses " + label, infoColor);
                break;
            case RebindOutcome::Conflict:
                say(label + " is already used by " + slotName(r.conflictWith) +
                        ": not changed (change that one first)",
                    refusedColor);
                break;
            case RebindOutcome::NotAccepted:
            case RebindOutcome::NoSuchSlot:
                say(label + " cannot drive " + name, refusedColor);
                break;
        }
    }
    slots_ = bindingSlots(controls().map());
    redraw();
}

void KeyBindings::say(const std::string& text, Color color) {
    if (TextLabel* l = messageLabel.get()) {
        l->setColor(color);
        l->setText(text);
    }
}

// Fills the visible rows from slots_ and the live map. Cells are found by the child's name, not
// its position, so children may be reordered but not renamed.
void KeyBindings::redraw() {
    const InputMap& map = controls().map();
    const int per = static_cast<int>(rows.size());
    for (int r = 0; r < per; ++r) {
        SceneObject* row = rows[static_cast<std::size_t>(r)].get();
        if (!row) continue;
        const int index = page_ * per + r;
        const bool used = index < static_cast<int>(slots_.size());
        // Rows past the end of the list are hidden, and setActive is called only when the state
        // differs.
        if (row->activeSelf() != used) row->setActive(used);
        if (!used) continue;
        const BindingSlot& slot = slots_[static_cast<std::size_t>(index)];
        for (const auto& child : row->children()) {
            if (child->name() == "Name") {
                if (TextLabel* l = child->getComponent<TextLabel>()) l->setText(slotName(slot));
                continue;
            }
            for (int d = 0; d < 3; ++d) {
                if (child->name() != kCellNames[d]) continue;
                UiButton* b = child->getComponent<UiButton>();
                if (!b) continue;
                const InputDevice device = kDevices[d];
                // A device that cannot drive the slot has no cell at all.
                const bool takes = slotTakesDevice(slot, device);
                if (child->activeSelf() != takes) child->setActive(takes);
                if (!takes) continue;
                // Slot and device must both match, so just the one awaited cell shows the dots.
                if (index == waitingSlot_ && device == waitingDevice_) {
                    b->caption = "...";
                } else {
                    // Only the first binding is shown when a slot has several on this device.
                    const auto bound = slotBindings(map, slot, device);
                    b->caption = bound.empty() ? "-"
                                               : inputLabel(device, bound.front(),
                                                            slotWantsAxis(slot, device));
                }
            }
        }
    }
    if (TextLabel* l = pageLabel.get())
        l->setText(std::to_string(page_ + 1) + " / " + std::to_string(pageCount()));
}

void KeyBindings::reflect(TypeBuilder<KeyBindings>& t) {
    using K = KeyBindings;
    t.field("rows", &K::rows)
        .field("pageLabel", &K::pageLabel)
        .field("messageLabel", &K::messageLabel)
        .field("infoColor", &K::infoColor)
        .field("refusedColor", &K::refusedColor)
        .field("boundColor", &K::boundColor)
        .op("pick", &K::pick)
        .op("cancel", &K::cancel)
        .op("nextPage", &K::nextPage)
        .op("previousPage", &K::previousPage)
        .op("resetDefaults", &K::resetDefaults)
        .op("press", &K::press);
}

}  // namespace heist
