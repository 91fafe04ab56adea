// The player's difficulty as the guards feel it: on hard a guard notices the player sooner and
// from farther off, hears shots farther and hits harder; on easy the other way round; normal
// is the guard as designed (every other guard test runs on it).
#include <numeric>

#include "progress/Difficulty.h"
#include "tests/npc/GuardWorld.h"

namespace heist::test {
namespace {

struct Difficulties : GuardWorld {
    explicit Difficulties(Difficulty d) {
        engine.settings().setInt(kDifficultyKey, static_cast<int>(d));
        buildMesh();
    }
    /// A guard at the origin facing +z, spawned and past its grace, the player far away.
    AI* watchingGuard() {
        placePlayer(Vec3(0, 0, -38));
        AI* g = addGuard("Guard", Vec3(0, 0, 0), 0);
        g->getComponent<NavAgent>()->updatePosition = false;
        g->getComponent<NpcAttackUnit>()->aimSpread = 0;
        run(1.5f);
        return g;
    }
};

// The seconds from the player stepping into view until the guard sees him, for a spread of
// moments within the guard's decision cycle.
std::vector<float> timesToSee(Difficulty d) {
    std::vector<float> out;
    for (int phase = 0; phase < 6; ++phase) {
        Difficulties w(d);
        AI* g = w.watchingGuard();
        w.run(0.05f * static_cast<float>(phase));
        const float t0 = w.now();
        w.placePlayer(Vec3(0, 0, 8));
        if (!w.runUntil([&] { return g->targetVisible; }, 3)) return {};
        out.push_back(w.now() - t0);
    }
    return out;
}

float mean(const std::vector<float>& v) {
    return std::accumulate(v.begin(), v.end(), 0.f) / static_cast<float>(v.size());
}

TEST(GuardDifficulty, HardShortensTheTimeAGuardNeedsToSeeThePlayerAndEasyLengthensIt) {
    const auto normal = timesToSee(Difficulty::Normal);
    const auto hard = timesToSee(Difficulty::Hard);
    const auto easy = timesToSee(Difficulty::Easy);
    ASSERT_EQ(normal.size(), 6u);
    ASSERT_EQ(hard.size(), 6u);
    ASSERT_EQ(easy.size(), 6u);
    // A proposal in one cycle, the sighting in the next: at most two cycles (and a frame).
    for (float t : normal) EXPECT_LE(t, 2 * 0.3f + 0.02f);
    for (float t : hard) EXPECT_LE(t, 2 * 0.3f * 0.6f + 0.02f);
    EXPECT_LT(mean(hard), mean(normal) * 0.75f);
    EXPECT_GT(mean(easy), mean(normal) * 1.25f);
}

TEST(GuardDifficulty, SightAndHearingReachFartherOnHardAndLessFarOnEasy) {
    struct Case {
        Difficulty d;
        float distance;
        bool shoot;  // the player fires instead of standing in view
        bool noticed;
    } cases[] = {
        {Difficulty::Normal, 27, false, true},  {Difficulty::Easy, 27, false, false},
        {Difficulty::Normal, 34, false, false}, {Difficulty::Hard, 34, false, true},
        {Difficulty::Normal, 34, true, false},  {Difficulty::Hard, 34, true, true},
        {Difficulty::Easy, 25, true, false},    {Difficulty::Normal, 25, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << difficultyName(c.d) << " at " << c.distance << " m"
                                        << (c.shoot ? ", shooting" : ""));
        Difficulties w(c.d);
        AI* g = w.watchingGuard();
        // Behind the guard, where he can only hear; in front, where he can see.
        w.placePlayer(Vec3(0, 0, c.shoot ? -c.distance : c.distance));
        if (c.shoot) {
            w.walker->sprintActive = false;
            w.gun->shootStartTime = w.now();
        }
        EXPECT_EQ(w.runUntil([&] { return g->engaging(); }, 1.5f), c.noticed);
    }
}

TEST(GuardDifficulty, AGuardsShotsHitHarderOnHard) {
    struct Case {
        Difficulty d;
        float lost;
    } cases[] = {{Difficulty::Easy, 5}, {Difficulty::Normal, 10}, {Difficulty::Hard, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(difficultyName(c.d));
        Difficulties w(c.d);
        AI* g = w.watchingGuard();
        auto* unit = g->getComponent<NpcAttackUnit>();
        unit->damage = 10;
        const float before = w.controller->hitPoints;
        w.placePlayer(Vec3(0, 0, 6));
        ASSERT_TRUE(w.runUntil([&] { return unit->shotsHit > 0; }, 5));
        EXPECT_FLOAT_EQ(before - w.controller->hitPoints, c.lost);
    }
}

}  // namespace
}  // namespace heist::test
