// The bot reads a guard's sight as the guard's own perception decides it: for every case the
// guard's CanSeeTarget (after its directory's proposal) and the bot's reading agree.
#include <gtest/gtest.h>

#include "tests/npc/GuardWorld.h"
#include "tools/bot/BotGuards.h"

namespace heist::test {
namespace {

struct GuardSight : GuardWorld {
    GuardSight() {
        buildMesh();
        guard = addGuard("Guard 1", Vec3(0, 0, 0), 0, [](AI& ai) {
            ai.attackRange = 16;
            ai.attackRangeAmt = 16;
        });
        run(0.5f);
        guard->spawnTime = now() - 5;  // past the perception grace
        guard->stopAllRoutines();      // its own cycles stay out of the comparison
    }
    AI* guard = nullptr;
};

TEST_F(GuardSight, TheBotsReadingAgreesWithTheGuardsPerception) {
    struct Case {
        const char* what;
        float dist, deg;
        bool marked;    // the guard has the player as its target already
        bool crouched;  // (unmarked) the directory's range shrinks for a crouching player
        bool wall;      // a wall halfway
        bool seen;
    } cases[] = {
        {"ahead", 8, 0, true, false, false, true},
        {"beside", 8, 100, true, false, false, true},
        {"in the blind spot", 8, 140, true, false, false, false},
        {"behind", 8, 180, true, false, false, false},
        {"beyond the range", 18, 0, true, false, false, false},
        {"behind a wall", 8, 0, true, false, true, false},
        {"unmarked, standing within the range", 12, 20, false, false, false, true},
        {"unmarked, crouching beyond his sneak range", 12, 20, false, true, false, false},
        {"unmarked, crouching within it", 5, 20, false, true, false, true},
        {"unmarked, close but behind a wall", 5, 0, false, false, true, false},
    };
    BotGuards reading;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float a = glm::radians(c.deg);
        const Vec3 feet(std::sin(a) * c.dist, 0, std::cos(a) * c.dist);
        placePlayer(feet);
        walker->crouched = c.crouched;
        SceneObject* wall =
            c.wall ? addBox("Wall", feet * 0.5f + Vec3(0, 1.5f, 0), Vec3(3, 3, 0.3f)) : nullptr;
        if (wall) wall->setRotation(glm::angleAxis(a, Vec3(0, 1, 0)));
        physics->syncTransforms();
        guard->target.reset();
        guard->heardPlayer = false;
        guard->timeout = 0;
        if (c.marked) {
            guard->target = Ref<SceneObject>(player);
            guard->targetEyeHeight = 0.25f * walker->capsuleHeight();
        }
        reading.survey(engine, player);
        const bool botSays = reading.seenBy(feet, c.crouched) > 0;

        // The guard's own cycle: the directory's proposal, then the sight test.
        if (!c.marked)
            directory->FindClosestTarget(guard->object(), *guard, guard->object().position(),
                                         guard->attackRangeAmt, guard->factionNum);
        guard->CanSeeTarget();
        EXPECT_EQ(guard->targetVisible, c.seen) << "the case itself";
        EXPECT_EQ(botSays, guard->targetVisible);
        if (wall) {
            engine.destroy(wall);
            engine.step(1.0 / 60);
        }
    }
}

}  // namespace
}  // namespace heist::test
