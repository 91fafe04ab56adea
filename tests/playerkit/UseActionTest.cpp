// The use action: the nearest thing in front of the eye within reach decides.
#include <functional>
#include <string>
#include <vector>

#include "platform/playerkit/KitCharacter.h"
#include "platform/playerkit/UseTarget.h"
#include "tests/playerkit/KitFixture.h"

namespace heist::test {
namespace {

/// Records who used its object.
class PickupProbe : public ScriptComponent {
public:
    std::vector<std::string> users;
    // A null user is recorded as "-", so the call still leaves an entry in the list.
    void PickUpItem(SceneObject* user) { users.push_back(user ? user->name() : "-"); }
    static void reflect(TypeBuilder<PickupProbe>& t) {
        t.op("PickUpItem", &PickupProbe::PickUpItem);
    }
};

// Counts commands, so a test can tell that using a character ends in CommandNPC.
class Companion : public KitCharacter {
public:
    int commands = 0;
    void CommandNPC() override { ++commands; }
};

class UseAction : public KitFixture {
public:
    UseAction() {
        TypeRegistry::global().add<PickupProbe>("PickupProbe");
        cam = engine.createObject("Main Camera");
        cam->setTag("MainCamera");
        // The eye: the player's centre plus the standing camera height, looking along +z.
        cam->setPosition(Vec3(0, 1.02f + walker->standingCamHeight, 0));
        // Only the fixture's own objects get these frames. Most tests place their targets
        // afterwards and call UseAction at once, so new colliders must be found without another
        // step.
        run(0.1);
    }
    /// A box of 0.4 m ahead of the eye at distance `z`, tagged `tag`, with probes on it.
    SceneObject* thing(const std::string& name, float z, const std::string& tag) {
        // z is the box's centre and the eye is at z = 0, so the near face lies at z - 0.2: a thing
        // at 1.2 is first met at 1.0.
        SceneObject* o = box(name, Vec3(0, cam->position().y, z), Vec3(0.4f, 0.4f, 0.4f));
        o->setTag(tag);
        o->addComponent<PickupProbe>();
        o->addComponent<UseTarget>();
        return o;
    }
    static int uses(SceneObject* o) { return o->getComponent<UseTarget>()->uses; }
    static std::vector<std::string> users(SceneObject* o) {
        return o->getComponent<PickupProbe>()->users;
    }
    SceneObject* cam = nullptr;
};

TEST_F(UseAction, TheNearestUsableInReachGetsPickUpItemWithThePlayerAndActivateObject) {
    SceneObject* near = thing("Near", 1.2f, "Usable");
    SceneObject* far = thing("Far", 2.0f, "Usable");
    SceneObject* used = controller->UseAction();
    EXPECT_EQ(used, near);
    EXPECT_EQ(users(near), std::vector<std::string>{"Player"});
    EXPECT_EQ(uses(near), 1);
    EXPECT_TRUE(users(far).empty());
    EXPECT_EQ(uses(far), 0);
}

TEST_F(UseAction, AWallInFrontHidesAUsableBehindIt) {
    // This box spans z = 0.7 to 1.1 and carries the same probe and UseTarget as the others. Only
    // its tag keeps it from being used, and it must still block the box behind.
    thing("Wall", 0.9f, "Untagged");
    SceneObject* behind = thing("Behind", 1.8f, "Usable");
    EXPECT_EQ(controller->UseAction(), nullptr);
    EXPECT_TRUE(users(behind).empty());
}

TEST_F(UseAction, OutOfReachUntaggedAndRetaggedObjectsAreNotUsed) {
    // Half the box's depth is 0.2, so its near face is 0.3 beyond the reach, not just its centre.
    SceneObject* far = thing("Far", controller->useDistance + 0.5f, "Usable");
    EXPECT_EQ(controller->UseAction(), nullptr);
    EXPECT_EQ(uses(far), 0);

    SceneObject* door = thing("Door", 1.5f, "Door");
    EXPECT_EQ(controller->UseAction(), nullptr) << "only the tag Usable counts";
    door->setTag("Usable");
    EXPECT_EQ(controller->UseAction(), door);
    door->setTag("Newtag");
    EXPECT_EQ(controller->UseAction(), nullptr) << "a target retagged away is out of use";
    // Of the three calls made with the door in front, only the one under the tag Usable counted.
    EXPECT_EQ(uses(door), 1);
}

TEST_F(UseAction, APartOfAUsableObjectActsForItAndACharacterIsCommanded) {
    SceneObject* npc = engine.createObject("Companion");
    npc->setTag("Usable");
    auto* c = npc->addComponent<Companion>();
    // The companion has no collider of its own. The hit lands on this untagged child and has to be
    // carried up to the parent that holds the tag and the character.
    SceneObject* body = box("Body", Vec3(0, cam->position().y, 1.5f), Vec3(0.5f, 0.5f, 0.5f));
    body->setParent(npc, true);
    EXPECT_EQ(controller->UseAction(), npc);
    EXPECT_EQ(c->commands, 1);
}

TEST_F(UseAction, TheUseControlUsesOncePerPress) {
    SceneObject* item = thing("Item", 1.2f, "Usable");
    engine.input().setButton("Use", true);
    // run() rounds to whole frames, so kFrame gives exactly one step: the button is down for one
    // frame and up for the next.
    run(KitFixture::kFrame);
    engine.input().setButton("Use", false);
    run(KitFixture::kFrame);
    EXPECT_EQ(uses(item), 1) << "one press, one use";
    EXPECT_EQ(controller->lastUsed.get(), item);
}

}  // namespace
}  // namespace heist::test
