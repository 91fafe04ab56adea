// The player's rebinding rules on the default controls: what is bound, what is refused and
// why, and that a refusal leaves the map as it was.
#include <gtest/gtest.h>

#include "platform/input/Rebinding.h"

namespace heist::test {
namespace {

// Comparing with an empty list, rather than asking whether it is empty, makes a failure print the
// clashes themselves.
TEST(Rebinding, TheDefaultControlsGiveNoInputTwoMeaningsInAGroup) {
    // The gamepad's b reloaded and, being Cancel, paused a mission too.
    EXPECT_EQ(bindingConflicts(InputMap::defaults()), std::vector<std::string>{});
}

// The rows show where sharing is allowed. Space may go on Submit although Jump has it, and Return
// on Jump although Submit has it, because game and menu controls may share an input. P on Cancel
// is refused, since Cancel also counts beside Pause.
TEST(Rebinding, BindsRefusesAndNamesTheControlThatHasTheInput) {
    using D = InputDevice;
    using P = SlotPart;
    using O = RebindOutcome;
    // A third value of true in the input marks it as an axis movement. A trigger can be captured
    // either way and still clashes with the button that has it: lefttrigger as an axis for Look X
    // is refused because of Fire2. The last field is compared in Conflict rows alone, so the
    // others leave it blank.
    struct Case {
        const char* what;
        BindingSlot slot;
        CapturedInput input;
        O outcome;
        BindingSlot conflictWith;
    } cases[] = {
        {"a free key", {"Jump", P::Button}, {D::Keyboard, "K"}, O::Bound, {}},
        {"the key it has", {"Jump", P::Button}, {D::Keyboard, "Space"}, O::Unchanged, {}},
        {"a movement key",
         {"Jump", P::Button},
         {D::Keyboard, "W"},
         O::Conflict,
         {"Vertical", P::Positive}},
        {"the other half of its own axis",
         {"Horizontal", P::Negative},
         {D::Keyboard, "D"},
         O::Conflict,
         {"Horizontal", P::Positive}},
        {"a game key on a menu control",
         {"Submit", P::Button},
         {D::Keyboard, "Space"},
         O::Bound,
         {}},
        {"the pause key on Cancel, which pauses too",
         {"Cancel", P::Button},
         {D::Keyboard, "P"},
         O::Conflict,
         {"Pause", P::Button}},
        {"a menu key on a game control",
         {"Jump", P::Button},
         {D::Keyboard, "Return"},
         O::Bound,
         {}},
        {"a trigger another button has",
         {"Fire2", P::Button},
         {D::Gamepad, "righttrigger"},
         O::Conflict,
         {"Fire1", P::Button}},
        {"a trigger as an axis, already a button",
         {"Look X", P::Axis},
         {D::Gamepad, "lefttrigger", true},
         O::Conflict,
         {"Fire2", P::Button}},
        {"the stick that moves",
         {"Look X", P::Axis},
         {D::Gamepad, "leftx", true},
         O::Conflict,
         {"Horizontal", P::Axis}},
        {"the other mouse axis",
         {"Mouse X", P::Axis},
         {D::Mouse, "y", true},
         O::Conflict,
         {"Mouse Y", P::Axis}},
        {"a free mouse button", {"Use", P::Button}, {D::Mouse, "x1"}, O::Bound, {}},
        {"a mouse axis for a button",
         {"Jump", P::Button},
         {D::Mouse, "x", true},
         O::NotAccepted,
         {}},
        {"a key for a stick", {"Horizontal", P::Axis}, {D::Keyboard, "K"}, O::NotAccepted, {}},
        {"a gamepad button for a key slot",
         {"Lean", P::Negative},
         {D::Gamepad, "a"},
         O::NotAccepted,
         {}},
        {"a key that does not exist",
         {"Jump", P::Button},
         {D::Keyboard, "Hyperdrive"},
         O::NotAccepted,
         {}},
        {"a control that does not exist",
         {"Dance", P::Button},
         {D::Keyboard, "K"},
         O::NoSuchSlot,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the defaults, because a bound row changes its map: the first one
        // puts K on Jump, and later rows try K again.
        InputMap m = InputMap::defaults();
        // The text form serves as a snapshot of the whole map, so a change to some other control
        // would show up too.
        const std::string before = m.toYaml();
        const RebindResult r = rebind(m, c.slot, c.input);
        EXPECT_EQ(r.outcome, c.outcome);
        if (c.outcome == O::Conflict) {
            EXPECT_EQ(r.conflictWith, c.conflictWith);
        }
        if (c.outcome == O::Bound) {
            // The new input has to come first in the slot's list for that device, which is the
            // place of the primary binding.
            EXPECT_EQ(slotBindings(m, c.slot, c.input.device).front(), c.input.name);
            // rebind() and bindingConflicts() have to agree on what a clash is: a binding that one
            // accepts must not be reported by the other.
            EXPECT_EQ(bindingConflicts(m), std::vector<std::string>{});
        } else {
            // This branch also covers Unchanged, where the input was already in place and the map
            // has to stay the same as well.
            EXPECT_EQ(m.toYaml(), before) << "a refused binding changes nothing";
        }
    }
}

TEST(Rebinding, ThePrimaryBindingIsReplacedAndTheOthersKept) {
    InputMap m = InputMap::defaults();
    const BindingSlot left{"Horizontal", SlotPart::Negative};
    // The first entry gives way to J and the second, Left, keeps its place.
    ASSERT_EQ(rebind(m, left, {InputDevice::Keyboard, "J"}).outcome, RebindOutcome::Bound);
    EXPECT_EQ(m.axis("Horizontal")->negative, (std::vector<std::string>{"J", "Left"}))
        << "the arrow key stays";
    // Left is already in this slot, but as the second entry. Choosing it replaces J, and the old
    // second entry goes away, so the list is Left once and not twice.
    ASSERT_EQ(rebind(m, left, {InputDevice::Keyboard, "Left"}).outcome, RebindOutcome::Bound);
    EXPECT_EQ(m.axis("Horizontal")->negative, std::vector<std::string>{"Left"})
        << "a secondary binding moves up in the primary's place";
}

TEST(Rebinding, AnInputIsFreeOnceItsControlLetsGoOfIt) {
    InputMap m = InputMap::defaults();
    const BindingSlot forward{"Vertical", SlotPart::Positive};
    ASSERT_EQ(rebind(m, {"Jump", SlotPart::Button}, {InputDevice::Keyboard, "W"}).outcome,
              RebindOutcome::Conflict);
    // Clearing empties the slot's whole keyboard list, not just its first entry, and returns
    // whether there was anything to remove. That is why the second call gives false.
    EXPECT_TRUE(clearBinding(m, forward, InputDevice::Keyboard));
    EXPECT_TRUE(m.axis("Vertical")->positive.empty());
    EXPECT_FALSE(clearBinding(m, forward, InputDevice::Keyboard)) << "nothing left to clear";
    // The same request that was refused above now succeeds, and W takes the place of Space instead
    // of being added to it.
    EXPECT_EQ(rebind(m, {"Jump", SlotPart::Button}, {InputDevice::Keyboard, "W"}).outcome,
              RebindOutcome::Bound);
    EXPECT_EQ(m.button("Jump")->keys, std::vector<std::string>{"W"});
}

TEST(Rebinding, AHandEditedFileWithAClashIsReported) {
    InputMap m = InputMap::defaults();
    // Writing to the list directly goes around rebind() and its refusal, which is how a file
    // edited by hand can hold a clash.
    m.buttons[0].keys.push_back("Space");  // Fire1 on Jump's key
    const auto clashes = bindingConflicts(m);
    // Two controls sharing one key give one line, not one from each side. The line names both
    // controls and then the input.
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_EQ(clashes[0], "Fire1 and Jump: Space");
}

}  // namespace
}  // namespace heist::test
