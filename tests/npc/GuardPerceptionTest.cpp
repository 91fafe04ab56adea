// Perception: the blind spot, the sneak factors of the directory, walls, hearing, and the
// characters the directory must never propose.
#include <cmath>

#include "platform/core/Log.h"
#include "tests/npc/GuardWorld.h"

namespace heist::test {
namespace {

// One guard at the origin facing +z, past its spawn grace, with no wall yet. The tests mostly run
// no frames: they place the player, set fields on the guard and the player's kit, then call
// CanSeeTarget or FindClosestTarget themselves and read the guard's fields.
struct Perception : GuardWorld {
    Perception() {
        buildMesh();
        guard = addGuard("Guard 1", Vec3(0, 0, 0), 0);
        run(0.5f);  // spawned, watching; perception grace still running
        // Moves the spawn back so that the first second, in which the guard senses nothing, is
        // over. Without this the sight tests would fail whatever the player does.
        guard->spawnTime = now() - 5;
    }
    /// Player's feet at `dist` from the guard, `deg` degrees off its facing (+z).
    void playerAt(float dist, float deg) {
        // Sine goes to x and cosine to z, so 0 degrees is (0, 0, dist) straight ahead and 90
        // degrees is (dist, 0, 0) at its side.
        const float a = glm::radians(deg);
        placePlayer(Vec3(std::sin(a) * dist, 0, std::cos(a) * dist));
        // No frame runs between the move and the question, so the colliders have to be brought up
        // to date by hand.
        physics->syncTransforms();
    }
    // Sets target and eye height again on each call, because CanSeeTarget can swap the target for
    // the lean object, set the height to 0 or drop the target. The answer is read from
    // targetVisible.
    bool seesPlayer() {
        guard->target = Ref<SceneObject>(player);
        guard->targetEyeHeight = 0.5f;
        guard->CanSeeTarget();
        return guard->targetVisible;
    }
    AI* guard = nullptr;
};

// The distance stays at 8 m, so only angle, sprint and recent damage decide the result.
TEST_F(Perception, BlindSpotBehindAnUnalertedGuard) {
    struct Case {
        float deg;
        bool sprinting;
        bool hurtRecently;
        bool seen;
    } cases[] = {
        {0, false, false, true},     // ahead
        {90, false, false, true},    // beside: no forward cone
        {110, false, false, true},   // still inside the ~117 degrees
        {125, false, false, false},  // behind
        {180, false, false, false},
        {180, true, false, true},  // a sprinting player is noticed from behind
        {180, false, true, true},  // a guard hurt within 6 s watches its back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.deg << " deg, sprint " << c.sprinting << ", hurt " << c.hurtRecently);
        playerAt(8, c.deg);
        walker->sprintActive = c.sprinting;
        // -16 lies more than 6 s before any game time, so the guard counts as not hurt lately;
        // now() - 1 lies inside that window.
        guard->attackedTime = c.hurtRecently ? now() - 1 : -16;
        // Clears what an earlier row may have left behind. The rows that see the player come
        // first, and a guard still alert from them would not have the blind spot that the 125
        // degree row expects.
        guard->timeout = 0;
        guard->heardPlayer = false;
        EXPECT_EQ(seesPlayer(), c.seen);
        // Ties each miss to the blind spot: a player missed for another reason, such as range,
        // would leave playerIsBehind false and fail here.
        EXPECT_EQ(guard->playerIsBehind, !c.seen);
    }
}

// The rows bracket each limit: crouched between 11 and 15 m, prone between 8.5 and 10 m, standing
// between 29 and 31 m around the range of 30 passed in.
TEST_F(Perception, DirectoryProposesThePlayerWithinTheRangeOfHisStance) {
    struct Case {
        float dist;
        bool crouched, prone;
        bool proposed;
    } cases[] = {
        {15, false, false, true},  {15, true, false, false},  {11, true, false, true},
        {10, false, true, false},  {8.5f, false, true, true}, {29, false, false, true},
        {31, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.dist << " m, crouched " << c.crouched << ", prone " << c.prone);
        playerAt(c.dist, 0);
        walker->crouched = c.crouched;
        walker->prone = c.prone;
        // A target left from the row before would pass for a proposal in this one, and heardPlayer
        // would lift the stance limits, as the check after the loop shows.
        guard->target.reset();
        guard->heardPlayer = false;
        directory->FindClosestTarget(guard->object(), *guard, guard->object().position(), 30, 2);
        EXPECT_EQ(guard->target.get() == player, c.proposed);
    }
    // Having heard him, the guard looks for him at the full range whatever his stance.
    playerAt(15, 0);
    walker->crouched = true;
    guard->heardPlayer = true;
    directory->FindClosestTarget(guard->object(), *guard, guard->object().position(), 30, 2);
    EXPECT_EQ(guard->target.get(), player);
    // A friend is never proposed the player.
    guard->target.reset();
    walker->crouched = false;
    // The player still stands at 15 m and heardPlayer is still true, so only the last argument,
    // faction 1 instead of 2, keeps him from being proposed.
    directory->FindClosestTarget(guard->object(), *guard, guard->object().position(), 30, 1);
    EXPECT_EQ(guard->target.get(), nullptr);
}

TEST_F(Perception, AWallBetweenHidesThePlayerAndRangeLimitsSight) {
    playerAt(10, 0);
    EXPECT_TRUE(seesPlayer());
    // Stands on the floor halfway to the player, 3 m high and 4 m wide, so it covers the straight
    // line between them.
    SceneObject* wall = addBox("Wall", Vec3(0, 1.5f, 5), Vec3(4, 3, 0.3f));
    physics->syncTransforms();
    EXPECT_FALSE(seesPlayer());
    // Tells a blocked view from one that is merely out of range or behind the guard.
    EXPECT_TRUE(guard->sightBlocked);
    engine.destroy(wall);
    // Three frames, so that the destroyed wall's collider is gone before the next look.
    run(0.05f);
    EXPECT_TRUE(seesPlayer());
    // The player is at 10 m, so a range of 8 hides him with nothing in between.
    guard->attackRangeAmt = 8;
    EXPECT_FALSE(seesPlayer());
}

// The first row is heard; each later row changes one value of it (distance, age of the shot,
// silencing, time since the drop) and that change alone must make the shot go unheard.
TEST_F(Perception, ShotsAreHeardInRangeUnlessSilentOrJustAfterADrop) {
    struct Case {
        float dist;
        float firedAgo;
        bool silent;
        float droppedAgo;
        bool heard;
    } cases[] = {
        {25, 1, false, 10, true}, {35, 1, false, 10, false}, {25, 2.5f, false, 10, false},
        {25, 1, true, 10, false}, {25, 1, false, 2, false},
    };
    // Behind a wall: hearing needs no line of sight.
    addBox("Wall", Vec3(0, 1.5f, 3), Vec3(6, 3, 0.3f));
    physics->syncTransforms();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dist << " m, fired " << c.firedAgo << " s ago, silent "
                                        << c.silent << ", dropped " << c.droppedAgo << " s ago");
        playerAt(c.dist, 0);
        guard->heardPlayer = false;
        // With no target set beforehand, CanSeeTarget itself has to pick the player from the
        // sound.
        guard->target.reset();
        gun->shootStartTime = now() - c.firedAgo;
        gun->silentShots = c.silent;
        walker->lastDropTime = now() - c.droppedAgo;
        guard->CanSeeTarget();
        EXPECT_EQ(guard->heardPlayer, c.heard);
        if (c.heard) {
            EXPECT_EQ(guard->target.get(), player);
            // Hearing sets the timeout 6 s ahead. The clock stands still between the call and the
            // check, so a tight tolerance is enough.
            EXPECT_NEAR(guard->timeout, now() + 6, 1e-3);
        }
    }
}

TEST_F(Perception, AHurtGuardAimsAtTheLeanObjectOfAPeekingPlayer) {
    playerAt(10, 0);
    guard->target = Ref<SceneObject>(player);
    guard->attackedTime = now() - 1;
    walker->leanAmt = 0.8f;
    // Local to the player, whose origin is at (0, 1, 10), so the lean object ends up at (0.8, 1.6,
    // 10).
    lean->setLocalPosition(Vec3(0.8f, 0.6f, 0));  // out beside the body, as a lean puts it
    physics->syncTransforms();
    guard->CanSeeTarget();
    EXPECT_EQ(guard->target.get(), lean);
    EXPECT_EQ(guard->targetEyeHeight, 0);
    EXPECT_TRUE(guard->pursueTarget);
    // The lean object stays out at the side. Going back to the body therefore shows that leanAmt
    // decides, not where the object is.
    walker->leanAmt = 0;
    guard->CanSeeTarget();
    EXPECT_EQ(guard->target.get(), player);
}

TEST_F(Perception, FirstSecondAfterSpawningSensesNothing) {
    playerAt(5, 0);
    guard->spawnTime = now() - 0.5f;
    // Cleared first, because seesPlayer would report an old true if CanSeeTarget left the flag
    // untouched during the grace.
    guard->targetVisible = false;
    EXPECT_FALSE(seesPlayer());
    guard->spawnTime = now() - 1.5f;
    EXPECT_TRUE(seesPlayer());
}

TEST_F(Perception, GoneOrDeadCharactersAreNeverProposedOrKeptAsTargets) {
    playerAt(60, 0);  // far beyond reach
    // Faction 1 against the guard's 2, about 4.2 m away. With the player at 60 m this is the only
    // character the directory can propose.
    AI* friend1 = addGuard("Friend", Vec3(3, 0, 3), 0, [](AI& a) { a.factionNum = 1; });
    run(0.2f);
    directory->FindClosestTarget(guard->object(), *guard, guard->object().position(), 30, 2);
    ASSERT_EQ(guard->target.get(), &friend1->object());

    // Killed: skipped, and the next look drops it as a target.
    friend1->getComponent<DamageReceiver>()->TakeDamage(1000);
    guard->CanSeeTarget();
    EXPECT_EQ(guard->target.get(), nullptr);
    directory->FindClosestTarget(guard->object(), *guard, guard->object().position(), 30, 2);
    EXPECT_EQ(guard->target.get(), nullptr);

    // Destroyed: dropped from the directory for good.
    AI* friend2 = addGuard("Friend 2", Vec3(-3, 0, 3), 0, [](AI& a) { a.factionNum = 1; });
    run(0.2f);
    engine.destroy(&friend2->object());
    // Asked before any frame has run since the destroy, so an object on its way out must already
    // be skipped. The list itself is checked after the frames below.
    directory->FindClosestTarget(guard->object(), *guard, guard->object().position(), 30, 2);
    EXPECT_EQ(guard->target.get(), nullptr);
    run(0.05f);
    for (NpcCharacter* c : directory->characters()) EXPECT_NE(c->object().name(), "Friend 2");
}

TEST_F(Perception, RandomSpawnChanceKeepsOrRemovesOnTheFirstFrame) {
    for (float chance : {0.f, 1.f}) {
        AI* g = addGuard("Maybe", Vec3(5, 0, 5), 0, [&](AI& a) { a.randomSpawnChance = chance; });
        // Taken before the first frame, since the guard may remove itself in it. From then on the
        // test goes through this reference, which turns false once the object is gone, and no
        // longer through g.
        Ref<SceneObject> o(&g->object());
        run(0.1f);
        EXPECT_EQ(static_cast<bool>(o), chance == 1.f) << chance;
        bool listed = false;
        for (NpcCharacter* c : directory->characters()) listed |= c->object().name() == "Maybe";
        EXPECT_EQ(listed, chance == 1.f) << chance;
        // Removes the guard that stayed, so that no "Maybe" is left in the scene or the directory.
        if (o) engine.destroy(o.get());
        run(0.05f);
    }
}

}  // namespace
}  // namespace heist::test
