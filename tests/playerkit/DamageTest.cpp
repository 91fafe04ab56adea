// Hits: the player's hit points and death, a character's damage receiver turning it against
// its attacker, and the weapon set's shots, switches and bullet holes.
#include <string>

#include "platform/playerkit/DamageReceiver.h"
#include "platform/playerkit/FadingDecal.h"
#include "platform/playerkit/KitCharacter.h"
#include "platform/playerkit/ObjectPool.h"
#include "platform/playerkit/PlayerWeaponSet.h"
#include "platform/playerkit/UseTarget.h"
#include "platform/playerkit/WeaponSlot.h"
#include "tests/playerkit/KitFixture.h"

namespace heist::test {
namespace {

// Hits are built by hand or fired from a weapon and end at a DamageReceiver, which passes them to
// the controller when it sits on the player and lowers its own points when it sits on a character.
// The weapon fixture builds on the hit fixture, so a fired shot is checked against the same
// characters as a hand-made hit. Tests let frames pass with run() after setting objects up. Checks
// with no run() in between look at what a call did within the same frame, which is why exact time
// comparisons hold.
class Guard : public KitCharacter {};

class Hits : public KitFixture {
public:
    /// A character of `faction` with 100 hit points at `z` metres ahead.
    Guard* guard(int faction, float z = 5) {
        // Centred at y = 1 and 2 m tall, the body spans y = 0 to 2, so a level shot from the
        // weapon camera at 1.77 still meets it.
        SceneObject* o = box("Guard", Vec3(0, 1, z), Vec3(0.6f, 2, 0.6f));
        auto* g = o->addComponent<Guard>();
        g->factionNum = faction;
        o->addComponent<DamageReceiver>();
        return g;
    }
    // Dereferences without a check, so the character must already carry a receiver, as those from
    // guard() do.
    static DamageReceiver& dr(KitCharacter* g) { return *g->getComponent<DamageReceiver>(); }
    // A null attacker stands for damage that nobody dealt.
    DamageHit by(SceneObject* attacker, float amount, bool melee = false) {
        DamageHit h;
        h.amount = amount;
        h.attacker = attacker;
        h.melee = melee;
        return h;
    }
};

TEST_F(Hits, ThePlayersHitPointsRunOutOnceAndHealingStopsAtTheMaximum) {
    player->addComponent<DamageReceiver>();
    int deaths = 0, hurts = 0;
    controller->onDeath.addListener([&] { ++deaths; });
    controller->onHurt.addListener([&] { ++hurts; });
    run(0.1);
    player->getComponent<DamageReceiver>()->ApplyDamage(by(nullptr, 30));
    EXPECT_FLOAT_EQ(controller->hitPoints, 70) << "the player's receiver hands hits on";
    // 70 + 50 would be 120; the result must stop at the maximum instead.
    controller->HealPlayer(50);
    EXPECT_FLOAT_EQ(controller->hitPoints, controller->maximumHitPoints);
    // The clamped heal shows the maximum is at most 120, so 150 is fatal from full health. The 10
    // that follows reaches a dead player and must not raise a second death.
    controller->TakeDamage(150);
    controller->TakeDamage(10);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(hurts, 1);
    EXPECT_TRUE(controller->dead);
    EXPECT_FALSE(input->inputsEnabled);
}

TEST_F(Hits, ACharacterTurnsAgainstItsAttackerOnceBelowTwoThirdsOfItsHealth) {
    struct Case {
        const char* name;
        int faction;
        bool ignoreFriendlyFire, hunter, byPlayer;
        int attackerFaction;  // when not the player
        bool turns;
    };
    const Case cases[] = {
        {"hostile hit by the player", 2, false, false, true, 0, true},
        {"friend hit by the player", 1, false, false, true, 0, true},
        {"friend ignoring friendly fire", 1, true, false, true, 0, false},
        {"hunters never change target", 2, false, true, true, 0, false},
        {"hit by another faction", 2, false, false, false, 3, true},
        {"hit by its own faction", 2, false, false, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Guard* g = guard(c.faction);
        g->ignoreFriendlyFire = c.ignoreFriendlyFire;
        g->huntPlayer = c.hunter;
        Guard* other = c.byPlayer ? nullptr : guard(c.attackerFaction, 9);
        // With the player attacking there is no second character and attackerFaction is unused.
        SceneObject* attacker = c.byPlayer ? player : &other->object();
        run(0.1);
        dr(g).ApplyDamage(by(attacker, 30));
        EXPECT_FLOAT_EQ(g->attackedTime, static_cast<float>(engine.time().gameTime));
        EXPECT_FALSE(g->damaged) << "70 of 100 is not below 0.65 yet";
        // The second hit leaves 60 of 100, under the limit of 65, so this is the one that may turn
        // the character.
        dr(g).ApplyDamage(by(attacker, 10));
        EXPECT_EQ(g->damaged, c.turns);
        // Compares two booleans, so rows that must not turn also prove that the attacker was not
        // taken as target.
        EXPECT_EQ(g->target.get() == attacker, c.turns);
        if (c.turns && c.byPlayer) {
            EXPECT_TRUE(g->playerAttacked);
            EXPECT_FALSE(g->TargetAIComponent);
            EXPECT_FLOAT_EQ(g->targetEyeHeight, 0.25f * walker->capsuleHeight());
        }
        if (c.turns && !c.byPlayer) {
            EXPECT_EQ(g->TargetAIComponent.get(), other);
            EXPECT_FLOAT_EQ(g->targetEyeHeight, other->eyeHeight);
        }
        // The latch holds until the character clears it.
        g->target.reset();
        // 55 is still below the limit, so only the damaged flag keeps the target from being set
        // again.
        dr(g).ApplyDamage(by(attacker, 5));
        EXPECT_FALSE(g->target);
        engine.destroy(&g->object());
        if (other) engine.destroy(&other->object());
        // Lets the destroyed characters leave before the next row places its guard at the same
        // spot.
        run(0.1);
    }
}

TEST_F(Hits, AMeleeHitFromTheBlindSpotCountsThirtyTwoFoldAndDeathStopsTheCharacter) {
    Guard* g = guard(2);
    int deaths = 0;
    dr(g).onDeath.addListener([&] { ++deaths; });
    run(0.1);
    // Set by hand with no frame before the hits, so no update can change it in between.
    g->playerIsBehind = true;
    dr(g).ApplyDamage(by(player, 2));
    EXPECT_FLOAT_EQ(dr(g).hitPoints, 98) << "a shot from behind counts once";
    // 2 x 32 = 64 points, taking 98 to 34; the same blow again exceeds what is left and kills.
    dr(g).ApplyDamage(by(player, 2, true));
    EXPECT_FLOAT_EQ(dr(g).hitPoints, 34);
    dr(g).ApplyDamage(by(player, 2, true));
    EXPECT_TRUE(dr(g).dead);
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(g->enabled()) << "a dead character stops thinking";
    // The body is switched off rather than destroyed, so g can still be read afterwards.
    run(dr(g).removeBodyAfter + 0.1);
    EXPECT_FALSE(g->object().activeSelf()) << "and its body goes after a while";
}

class Weapons : public Hits {
public:
    Weapons() {
        cam = engine.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->setPosition(Vec3(0, 1.77f, 0));
        SceneObject* w = engine.createObject("Weapons");
        set = w->addComponent<PlayerWeaponSet>();
        set->player = Ref<PlayerController>(controller);
        set->switchTime = 0.25f;
        // The order fixes the indices used by the tests: 0 hands, 1 pistol, 2 rifle, the last not
        // owned at first.
        for (const char* name : {"Hands", "Pistol", "Rifle"}) {
            SceneObject* s = engine.createObject(name, w);
            auto* slot = s->addComponent<WeaponSlot>();
            slot->weaponName = name;
            slot->kind = std::string(name) == "Hands" ? WeaponKind::Hands : WeaponKind::Gun;
            slot->haveWeapon = std::string(name) != "Rifle";
            // No spread keeps each shot on the camera's axis, so the geometry alone decides what
            // it hits.
            slot->spread = 0;
            slot->damage = 10;
            slot->fireRate = 0.5f;
            slot->readyTime = 0.1f;
            set->weaponOrder.emplace_back(s);
        }
        controller->weaponObj = Ref<SceneObject>(w);
        run(0.1);
    }
    SceneObject* cam = nullptr;
    PlayerWeaponSet* set = nullptr;
};

TEST_F(Weapons, SelectionWaitsTheSwitchTimeRefusesWhatIsNotOwnedAndRunsOnTheCaller) {
    EXPECT_EQ(set->currentWeapon, 0) << "the first weapon, at once";
    // The shop starts the routine on itself, as the inventory does.
    auto* shop = engine.createObject("Shop")->addComponent<UseTarget>();
    shop->startRoutine(set->SelectWeapon(1, false, false));
    // True with no frame in between: the routine runs up to its first wait inside startRoutine.
    EXPECT_TRUE(set->switching);
    // 0.2 s falls short of the 0.25 s switch time; the next 0.1 s passes it.
    run(0.2);
    EXPECT_EQ(set->currentWeapon, 0);
    run(0.1);
    EXPECT_EQ(set->currentWeapon, 1);
    EXPECT_FALSE(set->switching);
    EXPECT_TRUE(set->weaponOrder[1]->activeSelf());
    EXPECT_FALSE(set->weaponOrder[0]->activeSelf());
    shop->startRoutine(set->SelectWeapon(2, false, false));
    run(0.5);
    EXPECT_EQ(set->currentWeapon, 1) << "the rifle is not owned";
    set->slot(2)->haveWeapon = true;
    shop->startRoutine(set->SelectWeapon(2, true, true));
    EXPECT_EQ(set->currentWeapon, 2) << "an instant switch";
    // A set destroyed while a switch waits: the routine ends quietly.
    shop->startRoutine(set->SelectWeapon(1, false, false));
    // The shop owns the routine and lives on, so the wait is not cancelled along with the set.
    engine.destroy(&set->object());
    run(0.5);
}

TEST_F(Weapons, ShotsKeepTheRateOfFireHitTheReceiverAndLeaveHolesInWallsOnly) {
    Guard* g = guard(2, 6);
    // The wall spans x = 1 to 5, so the first shot, straight ahead along x = 0, meets only the
    // guard.
    SceneObject* wall = box("Wall", Vec3(3, 1.5f, 8), Vec3(4, 3, 0.2f));
    set->SelectSlot(1);
    // Longer than the switch time and ready time together (0.25 + 0.1 s).
    run(0.5);
    WeaponSlot* pistol = set->current();
    ASSERT_EQ(pistol->weaponName, "Pistol");
    EXPECT_TRUE(set->Fire());
    const float first = pistol->shootStartTime;
    EXPECT_FLOAT_EQ(first, static_cast<float>(engine.time().gameTime));
    EXPECT_FALSE(set->Fire()) << "too soon for the rate of fire";
    EXPECT_FLOAT_EQ(dr(g).hitPoints, 90);
    EXPECT_EQ(ObjectPool::of(engine).inUse(), 0) << "no holes in characters";

    // Aimed at the wall's centre, the line passes z = 6 at x = 2.25, well clear of the guard's 0.3
    // m half width.
    cam->setRotation(
        glm::quatLookAtLH(glm::normalize(Vec3(3, 1.5f, 8) - cam->position()), Vec3(0, 1, 0)));
    // Outlasts the 0.5 s between shots.
    run(0.6);
    EXPECT_TRUE(set->Fire());
    EXPECT_EQ(ObjectPool::of(engine).inUse(), 1);
    FadingDecal* hole = wall->getComponentInChildren<FadingDecal>();
    ASSERT_NE(hole, nullptr) << "the hole hangs under the wall it is in";
    // Freed before its wall goes: back under the pool, switched off.
    hole->ReturnToPool();
    EXPECT_EQ(ObjectPool::of(engine).inUse(), 0);
    EXPECT_EQ(hole->object().parent(), &ObjectPool::of(engine).object());
}

}  // namespace
}  // namespace heist::test
