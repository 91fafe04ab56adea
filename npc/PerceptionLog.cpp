/*
 * Turns a guard's state at the start of an attack into a record that outlasts the moment. record()
 * reads the guard's target, flags and eye point and the player's stance, keeps one copy on the
 * guard and one in a service on the engine, then logs it. logLine and failureLine work from the
 * record alone, so their text stays the same whatever moves afterwards. last() returns the
 * engine's copy, which the next record overwrites.
 */
#include "npc/PerceptionLog.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "npc/AI.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/WeaponSlot.h"

namespace heist {

namespace {
// The engine's last record lives beside its other services, so each engine has its own.
struct LastPerception : EngineService {
    PerceptionRecord record;
};

std::string fmt(const char* f, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}
std::string vec(const Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}
}  // namespace

void PerceptionLog::record(AI& g) {
    PerceptionRecord r;
    r.valid = true;
    r.guard = g.object().name();
    r.time = static_cast<float>(g.engine().time().gameTime);
    // Sight wins: a guard who both sees his target and has heard a shot is recorded as having
    // seen.
    r.heard = !(g.target && g.targetVisible);
    r.eye = g.eyePoint();
    SceneObject* tgt = g.target.get();
    SceneObject* player = g.playerObj.get();
    SceneObject* lean = g.leanObject();
    r.peeking = tgt && lean && tgt == lean;
    // When the target is the lean object, the player's name is given, as the helper object's name
    // would mean nothing to a reader.
    r.target = r.peeking ? (player ? player->name() : std::string("Player"))
               : tgt     ? tgt->name()
                         : "";
    if (tgt) {
        r.aim = tgt->position() + tgt->up() * g.targetEyeHeight;
    } else if (player) {
        // With no target the aim falls back to a point just above the player's position; with no
        // player either it stays at the origin.
        r.aim = player->position() + Vec3(0, 0.5f, 0);
    }
    r.distance = glm::distance(r.eye, r.aim);
    const Vec3 to = r.aim - r.eye;
    // The angle stays 0 when eye and aim coincide. The clamp is needed because rounding can push
    // the dot product slightly past 1, where acos gives NaN.
    if (glm::length(to) > 1e-6f)
        r.angle = glm::degrees(
            std::acos(std::clamp(glm::dot(glm::normalize(to), g.object().forward()), -1.f, 1.f)));
    if (const PlayerWalker* w = g.playerWalker.get()) {
        r.stance = w->prone          ? "prone"
                   : w->crouched     ? "crouched"
                   : w->sprintActive ? "sprinting"
                                     : "standing";
        r.lean = w->leanAmt;
    }
    if (r.heard) {
        if (g.heardPlayer) {
            const WeaponSlot* w = g.heardWeapon.get();
            r.weapon = w ? (w->weaponName.empty() ? w->object().name() : w->weaponName) : "";
        } else {
            // failureLine compares against this exact text to choose its wording, so the two must
            // change together.
            r.weapon = "a fight";
        }
        r.range = g.hearingRange();
    }
    g.lastPerception = r;
    Engine& e = g.engine();
    LastPerception* store = e.service<LastPerception>();
    // The store is created by the first record; until then last() returns its static invalid
    // record.
    if (!store) store = &e.addService<LastPerception>(std::make_unique<LastPerception>());
    store->record = r;
    Log::info(logLine(r));
}

std::string PerceptionLog::logLine(const PerceptionRecord& r) {
    std::string s = "perception: " + r.guard + " at " + fmt("%.2f", r.time) + " s " +
                    (r.heard ? "heard " : "saw ") + (r.target.empty() ? "nothing" : r.target) +
                    (r.peeking ? " (peeking)" : "") + " at " + fmt("%.1f", r.distance) + " m, " +
                    fmt("%.0f", r.angle) + " deg off forward; eye " + vec(r.eye) + ", aim " +
                    vec(r.aim) + "; player " + (r.stance.empty() ? "unknown" : r.stance) +
                    ", lean " + fmt("%.2f", r.lean);
    if (r.heard) s += "; weapon " + r.weapon + ", range " + fmt("%.0f", r.range) + " m";
    return s;
}

// An invalid record gives an empty line. A heard shot reads like "Heard by Guard 3 at 18.0 m: your
// Pistol carries 40 m".
std::string PerceptionLog::failureLine(const PerceptionRecord& r) {
    if (!r.valid) return {};
    if (r.heard) {
        if (r.weapon == "a fight") return "Heard by " + r.guard + " over a fight nearby";
        return "Heard by " + r.guard + " at " + fmt("%.1f", r.distance) + " m: your " +
               (r.weapon.empty() ? std::string("shot") : r.weapon) + " carries " +
               fmt("%.0f", r.range) + " m";
    }
    return std::string(r.peeking ? "Seen peeking by " : "Seen by ") + r.guard + " at " +
           fmt("%.1f", r.distance) + " m, " + fmt("%.0f", r.angle) + "\xC2\xB0 off his view";
}

const PerceptionRecord& PerceptionLog::last(const Engine& engine) {
    static const PerceptionRecord none;
    const LastPerception* store = engine.service<LastPerception>();
    return store ? store->record : none;
}

}  // namespace heist
