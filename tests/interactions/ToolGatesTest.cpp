// The tool gates with a player of the player kit: the guide without the tool, "Usable" with it,
// a purchase while standing inside, the stethoscope's music and the ATM's tag change.
#include "frontend/FrontendComponents.h"
#include "frontend/SoundManager.h"
#include "interactions/ToolGates.h"
#include "platform/audio/SoundSource.h"
#include "tests/interactions/KitPlayer.h"
#include "tests/interactions/VolumeScene.h"

namespace heist::test {
namespace {

/// A gate of type G before a target, with its guide, and a kit player 20 m away.
template <class G>
struct GateScene : VolumeScene {
    G* gate;
    SceneObject* target;
    SceneObject* guide;
    // The base class is constructed first, so its engine already exists here; on destruction the
    // player goes before the engine.
    KitPlayer player{engine};
    explicit GateScene(bool linkPlayer = true) {
        gate = zone("Gate")->template addComponent<G>();
        target = object("Back door");
        target->setTag("Door");
        guide = object("Guide", false);
        gate->door = Ref<SceneObject>(target);
        gate->activeToolGuide = Ref<SceneObject>(guide);
        if (linkPlayer) gate->player = Ref<PlayerController>(player.controller);
        // The player is moved off before the first frame, so the later walkIn() counts as an
        // entry. The tests may still add tools or components before it.
        player.object->setPosition(away());
        frame();
    }
    void walkIn() {
        player.object->setPosition(Vec3(0));
        frame();
    }
    void walkOut() {
        player.object->setPosition(away());
        frame();
    }
};

// Runs the common rule in three separate scenes, since a target once made usable stays so. slot is
// the weapon slot of the gate's own tool; line is the text logged on opening, or null for a gate
// with no such line to count.
template <class G>
void gateRule(int slot, const char* line) {
    SCOPED_TRACE(line ? line : "stethoscope");
    {
        SCOPED_TRACE("without the tool");
        GateScene<G> s;
        s.walkIn();
        EXPECT_TRUE(s.guide->activeSelf());
        EXPECT_EQ(s.target->tag(), "Door");
        s.walkOut();
        EXPECT_FALSE(s.guide->activeSelf());
    }
    {
        SCOPED_TRACE("bought while standing inside");
        GateScene<G> s;
        s.walkIn();
        s.player.give(slot);
        // The second spent inside gives the gate time to react to the new tool; the tag must hold,
        // because ownership is looked at on entry and not while standing there.
        s.run(1);
        EXPECT_EQ(s.target->tag(), "Door") << "nothing happens until the next entry";
        s.walkOut();
        s.walkIn();
        EXPECT_EQ(s.target->tag(), "Usable");
        EXPECT_FALSE(s.guide->activeSelf());
        s.walkOut();
        EXPECT_EQ(s.target->tag(), "Usable") << "stays usable after walking away";
        // There were two entries, but the first was without the tool, so a count of 1 shows that
        // the line is logged on opening only.
        if (line) {
            EXPECT_EQ(s.log.count(line), 1);
        }
    }
    {
        SCOPED_TRACE("another tool does not open this gate");
        GateScene<G> s;
        // Gives each tool slot from 2 to 5 except the gate's own; for slot 3 the player holds 2, 4
        // and 5.
        for (int other = 2; other <= 5; ++other)
            if (other != slot) s.player.give(other);
        s.walkIn();
        EXPECT_EQ(s.target->tag(), "Door");
        EXPECT_TRUE(s.guide->activeSelf());
    }
}

TEST(ToolGates, EachGateAsksForItsOwnToolAndOpensOnTheNextEntry) {
    gateRule<CheckUniversalTool>(2, "Universal Hacking Tool Working...");
    gateRule<CheckLockPicker>(3, "Tag 01 Working...");
    gateRule<CheckATMHackingDevice>(4, "ATM Hacking Device Working...");
    gateRule<CheckStethoScoope>(5, nullptr);
}

TEST(ToolGates, OthersThanThePlayerChangeNothing) {
    GateScene<CheckUniversalTool> s;
    SceneObject* guard = s.walker("Guard");
    s.frame();
    guard->setPosition(Vec3(0));
    s.run(0.2);
    EXPECT_FALSE(s.guide->activeSelf());
    EXPECT_EQ(s.target->tag(), "Door");
}

TEST(ToolGates, AGateWithoutAPlayerLinkAsksThePlayerWhoWalksIn) {
    GateScene<CheckUniversalTool> s(/*linkPlayer=*/false);
    s.player.give(2);
    s.walkIn();
    EXPECT_EQ(s.target->tag(), "Usable");
}

TEST(ToolGates, TheAtmGateCanTakeItsTargetOutOfTheUseAction) {
    GateScene<CheckATMHackingDevice> s;
    s.player.give(4);
    s.walkIn();
    // The entry has already made the target "Usable"; changeTag() replaces that tag at once, while
    // the player is still inside.
    s.gate->changeTag();
    EXPECT_EQ(s.target->tag(), "Newtag");
}

TEST(ToolGates, TheStethoscopeMutesTheMusicAtTheTargetAndEveryExitRestoresIt) {
    registerFrontendComponents();
    for (bool owned : {true, false}) {
        SCOPED_TRACE(owned ? "with the stethoscope" : "without it");
        GateScene<CheckStethoScoope> s;
        SceneObject* smObj = s.object("Sound Manager");
        auto* sm = smObj->addComponent<SoundManager>();
        sm->gamePlaySound = makeClip("gameplay", 60);
        s.frame();
        // Sets the volume that the exit must bring back: 0.35 drops to 0 on entry with the
        // stethoscope and stays at 0.35 without it.
        sm->playGameplaySounds(0.35f);
        SoundSource* music = sm->musicSourceForTests();
        if (owned) s.player.give(5);
        s.walkIn();
        EXPECT_FLOAT_EQ(music->volume, owned ? 0.f : 0.35f);
        // Drops the line logged when the music first started, so the count after walkOut() covers
        // the exit alone. It is 1 in both rounds, so the restart does not depend on owning the
        // tool.
        s.log.clear();
        s.walkOut();
        EXPECT_FLOAT_EQ(music->volume, 0.35f);
        EXPECT_EQ(s.log.count("plays 'gameplay'"), 1) << "the music restarts from the beginning";
    }
    {
        SCOPED_TRACE("no sound manager at all");
        // The scenes of the loop are gone by now and the static reference must be empty with them,
        // otherwise this block would not test a gate without a manager.
        ASSERT_EQ(SoundManager::_SoundManager.get(), nullptr);
        GateScene<CheckStethoScoope> s;
        s.player.give(5);
        s.walkIn();
        EXPECT_EQ(s.target->tag(), "Usable");
        s.walkOut();
        EXPECT_FALSE(s.guide->activeSelf());
    }
}

}  // namespace
}  // namespace heist::test
