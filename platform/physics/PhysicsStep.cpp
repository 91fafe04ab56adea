// The fixed step of PhysicsWorld: simulation, then trigger and contact callbacks.
#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"
#include "platform/core/UnhandledException.h"
#include "platform/physics/PhysicsInternal.h"

namespace heist {

namespace {

// One queued callback. The shared pointers keep both objects alive until it is delivered, even if
// a hook that runs earlier drops other references to them.
struct Item {
    PhysicsEventType type;
    ColliderId a, b;
    std::shared_ptr<SceneObject> oa, ob;
};

const char* hookName(PhysicsEventType t) {
    switch (t) {
        case PhysicsEventType::TriggerEnter:
            return "trigger enter";
        case PhysicsEventType::TriggerStay:
            return "trigger stay";
        case PhysicsEventType::TriggerExit:
            return "trigger exit";
        case PhysicsEventType::ContactBegin:
            return "contact begin";
        case PhysicsEventType::ContactEnd:
            return "contact end";
    }
    return "?";
}

/// Calls the hook on every running component of `self`.
void callHooks(SceneObject& self, SceneObject& other, PhysicsEventType t) {
    const auto& comps = self.components();
    for (std::size_t i = 0; i < comps.size(); ++i) {  // a hook may add components
        const std::shared_ptr<ScriptComponent>& c = comps[i];
        // Tested right before each call, so a component that an earlier hook stopped gets no
        // callback.
        if (!c->running()) continue;
        try {
            switch (t) {
                case PhysicsEventType::TriggerEnter:
                    c->onTriggerEnter(other);
                    break;
                case PhysicsEventType::TriggerStay:
                    c->onTriggerStay(other);
                    break;
                case PhysicsEventType::TriggerExit:
                    c->onTriggerExit(other);
                    break;
                case PhysicsEventType::ContactBegin:
                    c->onContactBegin(other);
                    break;
                case PhysicsEventType::ContactEnd:
                    c->onContactEnd(other);
                    break;
            }
        } catch (...) {
            // The catch sits inside the loop, so one throwing hook is reported and the remaining
            // components still get theirs.
            reportUnhandledException(std::string(hookName(t)) + " of " + c->type().name + " on " +
                                     self.path());
        }
    }
}

// Gives null for a missing record or a collider added without an object; runEvents then skips the
// hooks for that pair but still tells the listener.
std::shared_ptr<SceneObject> shared(const ColliderRec* r) {
    return (r && r->spec.object) ? r->spec.object->selfShared() : nullptr;
}

}  // namespace

void PhysicsWorld::physicsStep(float dt) {
    Impl& m = *impl_;
    m.syncAll();
    // Must precede the simulation, because it turns each wheel's brake force into this step's
    // impulse limit: 1000 N over 0.02 s becomes 20.
    if (!m.vehicles.empty()) m.prepareVehicles(dt);
    // With zero substeps Bullet advances by exactly dt in a single step, without accumulating or
    // interpolating time.
    m.world->stepSimulation(dt, 0, dt);
    m.rebalanceStaticTree();
    m.writeBackBodies();
    // Has to change before runEvents, which compares it with the stamps in pairs. With the old
    // number, last step's pairs would look already handled, giving neither stays nor exits.
    ++m.steps;
    m.runEvents();
}

void PhysicsWorld::Impl::runEvents() {
    const std::uint64_t step = steps;
    // Events are only collected while manifolds and pairs are being walked; hooks run afterwards,
    // when no iteration is open for them to disturb.
    std::vector<Item> exits, enters, stays;
    for (PendingExit& pe : pendingExits)
        exits.push_back({pe.type, pe.a, pe.b, std::move(pe.oa), std::move(pe.ob)});
    pendingExits.clear();

    auto makeItem = [this](PhysicsEventType t, ColliderId a, ColliderId b) {
        return Item{t, a, b, shared(rec(a)), shared(rec(b))};
    };

    const int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* mf = dispatcher->getManifoldByIndexInternal(i);
        const int np = mf->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* c0 = mf->getBody0();
        const btCollisionObject* c1 = mf->getBody1();
        auto* o0 = static_cast<const PhysOwner*>(c0->getUserPointer());
        auto* o1 = static_cast<const PhysOwner*>(c1->getUserPointer());
        if (!o0 || !o1) continue;
        const bool trig = o0->trigger || o1->trigger;
        // A trigger pair needs one movable side, a solid pair one dynamic side. Two solids that
        // are both not dynamic raise no contact events.
        if (trig ? (!o0->movable && !o1->movable) : (!o0->dynamic && !o1->dynamic)) continue;
        // A body can hold several colliders, so one manifold may cover several pairs and every
        // point must be looked at. Otherwise the first point that counts settles the manifold.
        const bool compound = o0->isBody || o1->isBody;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = mf->getContactPoint(k);
            // Triggers need a real overlap; solids count as touching within the contact margin.
            if (trig && pt.getDistance() > 0) continue;
            ColliderRec* ra = recOf(c0, pt.m_index0);
            ColliderRec* rb = recOf(c1, pt.m_index1);
            if (!ra || !rb || ra == rb) continue;
            if (deadComponent(*ra) || deadComponent(*rb))
                continue;  // destroyed this frame: exits below
            std::uint64_t key = pairKey(ra->id, rb->id);
            auto [it, isNew] = pairs.try_emplace(key);
            PairState& st = it->second;
            // Further points or manifolds of a pair already stamped this step add no second event.
            if (!isNew && st.lastStep == step) {
                if (!compound) break;
                continue;
            }
            ColliderId a = std::min(ra->id, rb->id), b = std::max(ra->id, rb->id);
            if (!isNew && st.trigger != trig) {
                // The collider switched between trigger and solid while touching.
                exits.push_back(makeItem(
                    st.trigger ? PhysicsEventType::TriggerExit : PhysicsEventType::ContactEnd, a,
                    b));
                // Treated as a fresh pair, so a trigger turned solid yields TriggerExit and then
                // ContactBegin, since exits are delivered first.
                isNew = true;
            }
            st.lastStep = step;
            st.trigger = trig;
            // A solid pair that keeps touching queues nothing; only its stamp is renewed.
            if (isNew)
                enters.push_back(makeItem(
                    trig ? PhysicsEventType::TriggerEnter : PhysicsEventType::ContactBegin, a, b));
            else if (trig)
                stays.push_back(makeItem(PhysicsEventType::TriggerStay, a, b));
            if (!compound) break;
        }
    }
    // Pairs without this step's stamp no longer touch, or have a destroyed side; they end here and
    // are forgotten, so a later touch counts as new.
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->second.lastStep == step) {
            ++it;
            continue;
        }
        // The key holds one id in each half: 0x0000000300000007 gives a = 3 and b = 7.
        auto a = static_cast<ColliderId>(it->first >> 32);
        auto b = static_cast<ColliderId>(it->first & 0xffffffffu);
        exits.push_back(makeItem(
            it->second.trigger ? PhysicsEventType::TriggerExit : PhysicsEventType::ContactEnd, a,
            b));
        it = pairs.erase(it);
    }

    Engine* engine = owner.engine();
    // Exits go out before enters and enters before stays, across all pairs of the step.
    for (auto* list : {&exits, &enters, &stays})
        for (Item& e : *list) {
            // Each object's hooks receive the other object, while the listener hears of the pair
            // once, even without an engine or objects.
            if (engine && e.oa && e.ob) {
                callHooks(*e.oa, *e.ob, e.type);
                callHooks(*e.ob, *e.oa, e.type);
            }
            if (listener) listener(PhysicsEvent{e.type, e.a, e.b});
        }
}

}  // namespace heist
