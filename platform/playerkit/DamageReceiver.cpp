/*
 * Turns hits into lost hit points, a change of target and finally death. TakeDamage wraps a bare
 * amount as a hit for ApplyDamage, which forwards it to a PlayerController on the same object or
 * takes it off here. From there a badly hurt character goes through turnAgainst, and the hit ends
 * in die or in the onHurt hook. The `dead` flag set by die stops later hits and lets RemoveBody
 * act.
 */
#include "platform/playerkit/DamageReceiver.h"

#include <algorithm>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/playerkit/KitCharacter.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWalker.h"

namespace heist {

void DamageReceiver::onFirstFrame() {
    if (initialHitPoints <= 0) initialHitPoints = hitPoints;
}

void DamageReceiver::TakeDamage(float amount) {
    DamageHit hit;
    hit.amount = amount;
    hit.point = object().position();
    ApplyDamage(hit);
}

void DamageReceiver::ApplyDamage(const DamageHit& in) {
    // The player's hit points live in his controller.
    if (PlayerController* pc = getComponent<PlayerController>()) {
        pc->ApplyDamage(in);
        return;
    }
    // The negated comparison also turns away a NaN amount, which `in.amount <= 0` would let
    // through.
    if (dead || !(in.amount > 0)) return;
    // A hit can come before onFirstFrame, so full health is captured here too, ahead of the
    // subtraction.
    if (initialHitPoints <= 0) initialHitPoints = hitPoints;
    DamageHit hit = in;
    KitCharacter* me = getComponent<KitCharacter>();
    const bool byPlayer = hit.attacker && hit.attacker->getComponent<PlayerController>();
    // With the factor at 32, a blow of 10 counts as 320.
    if (me && byPlayer && hit.melee && me->playerIsBehind) hit.amount *= blindSpotMeleeFactor;

    const float now = static_cast<float>(engine().time().gameTime);
    hitPoints = std::max(0.f, hitPoints - hit.amount);
    lastDamageTime = now;
    lastAttacker = Ref<SceneObject>(hit.attacker);
    if (me) {
        me->attackedTime = now;
        // Of 100 initial hit points, 65 left does not turn the character, 64 does.
        if (!me->damaged && !me->huntPlayer && hitPoints < 0.65f * initialHitPoints)
            turnAgainst(hit);
    }
    if (hitPoints <= 0)
        die();
    else
        onHurt.invoke();
}

void DamageReceiver::turnAgainst(const DamageHit& hit) {
    KitCharacter* me = getComponent<KitCharacter>();
    if (!me || !hit.attacker) return;
    if (PlayerController* pc = hit.attacker->getComponent<PlayerController>()) {
        if (me->ignoreFriendlyFire) return;
        const PlayerWalker* w = pc->playerWalker();
        me->target = Ref<SceneObject>(hit.attacker);
        // A quarter of the capsule's height: 0.5 with the fallback height of 2.
        me->targetEyeHeight = 0.25f * (w ? w->capsuleHeight() : 2.f);
        me->TargetAIComponent.reset();
        me->playerAttacked = true;
        me->damaged = true;
        return;
    }
    KitCharacter* other = hit.attacker->getComponentInParent<KitCharacter>();
    if (other && other != me && other->factionNum != me->factionNum) {
        me->target = Ref<SceneObject>(&other->object());
        me->TargetAIComponent = Ref<KitCharacter>(other);
        me->targetEyeHeight = other->eyeHeight;
        me->damaged = true;
    }
}

void DamageReceiver::die() {
    // Set before the hooks run, so damage dealt from an onDeath handler returns early instead of
    // causing a second death.
    dead = true;
    Log::info("DamageReceiver: " + object().path() + " died");
    // The character stops thinking; its perception of others then clears it as a target.
    if (KitCharacter* me = getComponent<KitCharacter>()) me->setEnabled(false);
    onDeath.invoke();
    // The string names the op registered in reflect; change both together.
    if (removeBodyAfter >= 0) invokeLater("RemoveBody", removeBodyAfter);
}

void DamageReceiver::RemoveBody() {
    // Spares a body whose `dead` flag was cleared during the delay.
    if (dead) object().setActive(false);
}

void DamageReceiver::reflect(TypeBuilder<DamageReceiver>& t) {
    using D = DamageReceiver;
    t.field("hitPoints", &D::hitPoints)
        .field("initialHitPoints", &D::initialHitPoints)
        .field("blindSpotMeleeFactor", &D::blindSpotMeleeFactor)
        .field("removeBodyAfter", &D::removeBodyAfter)
        .field("dead", &D::dead)
        .field("lastAttacker", &D::lastAttacker)
        .field("onDeath", &D::onDeath)
        .field("onHurt", &D::onHurt)
        .op("TakeDamage", &D::TakeDamage)
        .op("RemoveBody", &D::RemoveBody);
}

}  // namespace heist
