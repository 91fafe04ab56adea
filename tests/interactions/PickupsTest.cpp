// Taking things with the use action: the health pickup's hit-point rule and what it frees before
// it goes, and loot that any player takes once.
#include "interactions/LootItem.h"
#include "interactions/PickupItems.h"
#include "interactions/SceneLinks.h"
#include "platform/playerkit/CameraRig.h"
#include "platform/playerkit/FadingDecal.h"
#include "platform/playerkit/ObjectPool.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/StuckProjectile.h"
#include "tests/interactions/KitPlayer.h"
#include "tests/interactions/VolumeScene.h"

namespace heist::test {
namespace {

/// A rig on the main camera that points at the player, as the game's camera rig does.
class RigStandIn : public CameraRig {};

struct PickupScene : VolumeScene {
    // Built from the engine in the base class, which is constructed before this member.
    KitPlayer player{engine};
    SceneObject* item;
    PickupItems* pickup;
    int fired = 0;
    PickupScene() {
        player.object->addComponent<PlayerWalker>()->gravity = 0;  // its capsule is the body
        SceneObject* cam = object("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<RigStandIn>()->playerObj = Ref<SceneObject>(player.object);
        item = object("Med kit");
        item->setTag("Usable");
        item->setPosition(Vec3(0, 0, 3));
        item->addComponent<BoxCollider>();
        pickup = item->addComponent<PickupItems>();
        pickup->pickupSound = makeClip("pickup", 0.2f);
        pickup->fullSound = makeClip("full", 0.2f);
        pickup->pickup.addListener([this] { ++fired; });
        // This frame runs before any test body, so tests start with the item and player already
        // set up by their components.
        frame();
    }
    // Sends the use message straight to the item, so neither the player's aim nor the distance
    // matters.
    void use() { item->sendMessage("PickUpItem", Value(Ref<SceneObject>(player.object))); }
};

TEST(PickupItems, TheHitPointRuleDecidesWhetherTheItemIsTaken) {
    struct Case {
        const char* name;
        float hitPoints;
        bool removeOnUse;
        int uses, fired;
        bool remains;
        const char* sound;
    };
    // With 60 hit points and two uses, a removable item fires once, since the second use finds it
    // already taken; a kept item fires twice.
    const Case cases[] = {
        {"at full health: refused", 100, true, 1, 0, true, "plays 'full'"},
        {"hurt: taken once and removed", 60, true, 2, 1, false, "plays 'pickup'"},
        {"hurt, kept on use: every use fires", 60, false, 2, 2, true, "plays 'pickup'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PickupScene s;
        s.player.controller->hitPoints = c.hitPoints;
        s.pickup->removeOnUse = c.removeOnUse;
        // Turns false once the item is destroyed, where the raw pointer in the scene would dangle.
        Ref<SceneObject> item(s.item);
        for (int i = 0; i < c.uses; ++i) s.use();  // a second use in the same frame, too
        s.frame();
        EXPECT_EQ(s.fired, c.fired);
        EXPECT_EQ(static_cast<bool>(item), c.remains);
        EXPECT_TRUE(s.log.contains(c.sound));
    }
}

TEST(PickupItems, ThePlayerWalksThroughTheItem) {
    PickupScene s;
    // The test steps no frame itself, so the pair must already be ignored when the scene's
    // constructor ends.
    auto* body = s.player.object->getComponent<CapsuleCollider>();
    EXPECT_TRUE(collisionIgnored(*s.item->getComponent<BoxCollider>(), *body));
}

TEST(PickupItems, HolesGoBackToThePoolAndArrowsDropBeforeTheItemGoes) {
    PickupScene s;
    // Below full health, or the item would be refused and stay in place, and nothing would be let
    // go.
    s.player.controller->hitPoints = 50;
    ObjectPool& pool = ObjectPool::of(s.engine);
    FadingDecal* hole = pool.placeDecal(Vec3(0, 0, 2.5f), Vec3(0, 0, -1), s.item);
    ASSERT_NE(hole, nullptr);
    SceneObject* arrow = s.engine.createObject("Arrow");
    arrow->setPosition(Vec3(0, 0.2f, 3));
    arrow->addComponent<BoxCollider>()->setSize(Vec3(0.05f, 0.05f, 0.6f));
    arrow->addComponent<RigidBody>();
    auto* stuck = arrow->addComponent<StuckProjectile>();
    s.frame();
    stuck->stickTo(*s.item);
    // Taken before the use, so an object destroyed along with the item reads as null and the
    // assertions below stop the test before it is dereferenced.
    Ref<SceneObject> holeRef(&hole->object()), arrowRef(arrow);
    s.use();
    s.frame();
    ASSERT_TRUE(holeRef) << "the bullet hole survives the item";
    // Back in the pool means parented to the pool's object and inactive, ready to be placed again
    // rather than lost with the item.
    EXPECT_EQ(holeRef->parent(), &pool.object());
    EXPECT_FALSE(holeRef->activeSelf());
    ASSERT_TRUE(arrowRef) << "the arrow survives the item";
    // The arrow becomes a scene root with a solid collider and the tag of something that can be
    // picked up.
    EXPECT_EQ(arrowRef->parent(), nullptr);
    EXPECT_TRUE(stuck->falling);
    EXPECT_EQ(arrowRef->tag(), "Usable");
    EXPECT_FALSE(arrowRef->getComponent<BoxCollider>()->isTrigger());
    float y = arrowRef->position().y;
    // Under ordinary gravity half a second of free fall covers about 1.2 units (0.5 × 9.8 × 0.25),
    // so the 0.3 asked for below leaves a wide margin.
    s.run(0.5);
    EXPECT_LT(arrowRef->position().y, y - 0.3f) << "it drops";
}

TEST(LootItem, AnUnhurtPlayerTakesItOnceIntoTheInventoryLink) {
    VolumeScene s;
    KitPlayer player{s.engine};
    SceneObject* laptop = s.object("Laptop");
    laptop->setTag("Usable");
    auto* loot = laptop->addComponent<LootItem>();
    SceneObject* link = s.object("Inventory link");
    link->addComponent<InventoryLink>();
    // The binding finds its target by component and method name, so renaming either one breaks
    // this at run time, not when compiling.
    loot->collect.addBinding(
        {Ref<SceneObject>(link), "InventoryLink", "CollectItems", Value(2), {}});
    s.frame();
    Ref<SceneObject> ref(laptop);
    laptop->sendMessage("PickUpItem", Value(Ref<SceneObject>(player.object)));
    // Sent before any frame has run, while the laptop can still receive messages. The loot itself
    // has to ignore it, and the single log line counted at the end shows that the event reached
    // the link once.
    laptop->sendMessage("PickUpItem", Value(Ref<SceneObject>(player.object)));
    s.frame();
    EXPECT_FALSE(ref);
    // No inventory in this scene: the link says the one call it could not hand on.
    EXPECT_EQ(s.log.count("CollectItems: no heist inventory in the scene"), 1);
}

}  // namespace
}  // namespace heist::test
