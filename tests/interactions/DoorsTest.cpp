// Doors and loot containers: the plain door's press rule, the gated door and the safe answering
// the use action only once the gate has made them "Usable", and a safe paying out once.
#include "interactions/Doors.h"
#include "interactions/LootContainer.h"
#include "platform/anim/AnimComponents.h"
#include "platform/anim/AnimLibrary.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderComponents.h"
#include "tests/interactions/VolumeScene.h"

namespace heist::test {
namespace {

/// A door 3 m in front of a camera at the origin looking along +z: its root plays the shipped
/// door clips, its leaf carries the collider. The player stands `playerDistance` from it.
struct DoorScene : VolumeScene {
    SceneObject* door;
    SceneObject* leaf;
    AnimationPlayer* anim;
    SceneObject* player;
    SceneObject* camera;

    explicit DoorScene(const char* leafTag = "Door") {
        registerAnimComponents();
        registerRenderComponents();
        installAnim(engine);
        camera = object("Main Camera");
        camera->setTag("MainCamera");
        camera->addComponent<Camera>();
        door = object("Door");
        door->setPosition(Vec3(0, 0, 3));
        anim = door->addComponent<AnimationPlayer>();
        const auto& clips = AnimLibrary::global().load(HEIST_CONTENT_DIR, "anim/door.yaml");
        for (const auto& f : clips.faults) ADD_FAILURE() << f;
        anim->addClipFile(clips.file);
        leaf = engine.createObject("Leaf", door);
        leaf->setTag(leafTag);
        auto* box = leaf->addComponent<BoxCollider>();
        box->setSize(Vec3(1, 2, 0.1f));
        box->setCenter(Vec3(0.5f, 0, 0));  // hinge at the leaf's origin
        player = object("Player");
        player->setTag("Player");
    }
    /// Presses "Fire1" with the pointer at the screen's centre, for one frame.
    void press() {
        Screen& sc = engine.screen();
        engine.input().setPointer(Vec2(sc.width / 2.f, sc.height / 2.f), false);
        engine.input().setButton("Fire1", true);
        frame();
        engine.input().setButton("Fire1", false);
        frame();
    }
};

TEST(Door, APressOnADoorFromCloserThanTwoUnitsSwingsItOpenThenShut) {
    struct Case {
        const char* name;
        const char* leafTag;
        float playerDistance;
        bool aimAway;
        bool swings;
    };
    const Case cases[] = {
        {"close by, aimed at the door", "Door", 1.5f, false, true},
        {"exactly 2 units away", "Door", 2.f, false, false},
        {"far away", "Door", 5.f, false, false},
        {"aimed at nothing", "Door", 1.5f, true, false},
        {"aimed at something that is no door", "Untagged", 1.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DoorScene s(c.leafTag);
        Door* d = s.door->addComponent<Door>();
        s.player->setPosition(Vec3(c.playerDistance, 0, 3));
        if (c.aimAway) s.camera->setRotation(quatFromEulerDegrees(Vec3(0, 180, 0)));
        s.frame();
        s.press();
        EXPECT_EQ(d->opened, c.swings);
        EXPECT_EQ(s.anim->currentClip(), c.swings ? "DoorOpen" : "");
        if (!c.swings) continue;
        s.run(0.1);
        s.press();  // a quick second press
        EXPECT_FALSE(d->opened);
        EXPECT_EQ(s.anim->currentClip(), "DoorClose");
    }
}

TEST(UseDoor, TheUseActionSwingsItOnlyOnceItIsUsable) {
    DoorScene s("Locked");
    auto* d = s.leaf->addComponent<UseDoor>();
    d->openSound = makeClip("door open", 0.5f);
    s.frame();
    EXPECT_EQ(s.leaf->sendMessage("PickUpItem", Value(Ref<SceneObject>(s.player))), 1);
    EXPECT_FALSE(d->opened) << "not before the gate opened it for use";
    s.leaf->setTag("Usable");
    s.leaf->sendMessage("PickUpItem", Value(Ref<SceneObject>(s.player)));
    EXPECT_TRUE(d->opened);
    EXPECT_EQ(s.anim->currentClip(), "DoorOpen");
    EXPECT_TRUE(s.log.contains("door open")) << "the door's sound plays";
    s.run(1);
    float yaw = glm::degrees(std::atan2((s.leaf->localRotation() * Vec3(0, 0, 1)).x,
                                        (s.leaf->localRotation() * Vec3(0, 0, 1)).z));
    EXPECT_NEAR(yaw, 90, 1);
    s.leaf->sendMessage("PickUpItem", Value(Ref<SceneObject>(s.player)));
    EXPECT_EQ(s.anim->currentClip(), "DoorClose");
}

TEST(LootContainer, AUsableSafePaysOutOnceAndLeavesTheUseAction) {
    DoorScene s("Locked");  // the safe's door swings like a door
    auto* safe = s.leaf->addComponent<LootContainer>();
    SceneObject* cash = s.object("Cash");
    safe->contents = Ref<SceneObject>(cash);
    int paid = 0;
    safe->payout.addListener([&] { ++paid; });
    s.frame();
    s.leaf->sendMessage("PickUpItem", Value(Ref<SceneObject>(s.player)));
    EXPECT_EQ(paid, 0);
    s.leaf->setTag("Usable");
    s.leaf->sendMessage("PickUpItem", Value(Ref<SceneObject>(s.player)));
    s.leaf->sendMessage("PickUpItem", Value(Ref<SceneObject>(s.player)));
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(cash->activeSelf());
    EXPECT_EQ(s.leaf->tag(), "Untagged");
    EXPECT_EQ(s.anim->currentClip(), "DoorOpen");
}

}  // namespace
}  // namespace heist::test
