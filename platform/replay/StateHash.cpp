/*
 * Reduces the state of a running game to hashes: one for each root object with its subtree, one
 * for the save and one for the clock, plus a total over them. hashObject walks a root depth first,
 * and hashGameState keeps each digest as a named part and folds both name and digest into the
 * total. Order counts throughout, so two runs match only if their roots, components, children and
 * settings are listed in the same order.
 */
#include "platform/replay/StateHash.h"

#include <variant>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/TextLabel.h"

namespace heist {

void Fnv64::bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
}

namespace {

void hashObject(const SceneObject& o, Fnv64& h) {
    if (o.destroyed()) return;
    h.text(o.name());
    h.text(o.tag());
    h.value(o.activeSelf());
    h.value(o.layer());
    if (o.activeInHierarchy()) {
        // World poses of inactive objects cannot change the game; they are often stale.
        const Vec3 p = o.position();
        const Quat q = o.rotation();
        h.value(p.x), h.value(p.y), h.value(p.z);
        h.value(q.w), h.value(q.x), h.value(q.y), h.value(q.z);
    }
    for (const auto& c : o.components()) {
        if (c->destroyed()) continue;
        h.text(c->type().name);
        h.value(c->enabled());
        if (const auto* label = dynamic_cast<const TextLabel*>(c.get())) h.text(label->text);
        // Every field the registry can read: the countdown, a guard's state, a door's flag.
        for (const FieldInfo& f : c->type().fields)
            if (f.read) h.text(f.read(*c));
    }
    // Without the count, a last child moved up to become its parent's sibling could feed the same
    // bytes as before.
    h.value(o.childCount());
    for (const auto& ch : o.children()) hashObject(*ch, h);
}

}  // namespace

StateHash hashGameState(Engine& engine) {
    StateHash out;
    Fnv64 all;
    auto add = [&](std::string name, std::uint64_t v) {
        all.text(name);
        all.value(v);
        out.parts.emplace_back(std::move(name), v);
    };
    for (const auto& roots : {engine.sceneRoots(), engine.persistentRoots()})
        for (const SceneObject* r : roots) {
            Fnv64 h;
            hashObject(*r, h);
            add("roots/" + r->name(), h.digest());
        }
    Fnv64 save;
    for (const auto& e : engine.settings().list()) {
        save.text(e.key);
        // The kind goes in first, because an int 0 and a float 0 have the same bytes.
        save.value(e.value.index());
        if (const int* i = std::get_if<int>(&e.value))
            save.value(*i);
        else if (const float* f = std::get_if<float>(&e.value))
            save.value(*f);
        else
            save.text(std::get<std::string>(e.value));
    }
    add("save", save.digest());
    Fnv64 clock;
    const Time& t = engine.time();
    clock.value(t.gameTime), clock.value(t.timeScale), clock.value(t.frame);
    add("clock", clock.digest());
    out.total = all.digest();
    return out;
}

}  // namespace heist
