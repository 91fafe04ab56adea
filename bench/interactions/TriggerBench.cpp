// Trigger cost per physics step: 500 trigger volumes (a level's check-points, shop zones, gates
// and sight volumes) with 50 moving bodies walking through them, each volume carrying our relay
// with its hooks bound through the registry as a scene binds them. The same level with bare
// volumes (no relay) gives the physics alone; the difference is the share spent in our
// callbacks.
//   heist_interactions_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/common/PairReporter.h"
#include "interactions/InteractionsComponents.h"
#include "interactions/TriggerEvents.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace heist::bench {
namespace {

constexpr int kVolumes = 500, kMovers = 50;
constexpr float kSpacing = 8, kSpeed = 5;  // world units, world units per second

/// What the relays' hooks call: one registry operation per event, as a scene binding does.
class Tally : public ScriptComponent {
public:
    long enters = 0, exits = 0;
    void Enter() { ++enters; }
    void Exit() { ++exits; }
    static void reflect(TypeBuilder<Tally>& t) {
        t.op("Enter", &Tally::Enter).op("Exit", &Tally::Exit);
    }
};

/// Notes every trigger callback its zone receives, for the replay below.
struct Event {
    PhysicsEventType type;
    ScriptComponent* relay;
    SceneObject* other;
};
class Recorder : public ScriptComponent {
public:
    std::vector<Event>* out = nullptr;
    ScriptComponent* relay = nullptr;
    void onTriggerEnter(SceneObject& o) override {
        out->push_back({PhysicsEventType::TriggerEnter, relay, &o});
    }
    void onTriggerStay(SceneObject& o) override {
        out->push_back({PhysicsEventType::TriggerStay, relay, &o});
    }
    void onTriggerExit(SceneObject& o) override {
        out->push_back({PhysicsEventType::TriggerExit, relay, &o});
    }
};

struct Level {
    Engine engine;
    PhysicsWorld* world;
    std::vector<SceneObject*> movers;
    std::vector<Vec3> from, dir;
    Tally* tally = nullptr;
    long steps = 0;

    explicit Level(bool relays) {
        registerInteractionsComponents();
        TypeRegistry::global().add<Tally>("Tally");
        world = &engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
        SceneObject* sink = engine.createObject("Tally");
        tally = sink->addComponent<Tally>();
        const int cols = 25;
        for (int i = 0; i < kVolumes; ++i) {
            SceneObject* z = engine.createObject("Zone " + std::to_string(i));
            z->setPosition(Vec3((i % cols) * kSpacing, 1.5f, (i / cols) * kSpacing));
            auto* box = z->addComponent<BoxCollider>();
            box->setSize(Vec3(4, 3, 4));
            box->setTrigger(true);
            if (!relays) continue;
            auto* r = z->addComponent<TriggerEvents>();
            r->tagName = "Player";
            r->enterHook.addBinding({Ref<SceneObject>(sink), "Tally", "Enter", {}, {}});
            r->exitHook.addBinding({Ref<SceneObject>(sink), "Tally", "Exit", {}, {}});
        }
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> x(0, (cols - 1) * kSpacing),
            z(0, (kVolumes / cols - 1) * kSpacing), ang(0, 6.2831853f);
        for (int i = 0; i < kMovers; ++i) {
            SceneObject* o = engine.createObject("Walker");
            o->setTag(i % 5 == 0 ? "Guard" : "Player");
            Vec3 p(x(rng), 1, z(rng));
            o->setPosition(p);
            o->addComponent<CapsuleCollider>();
            o->addComponent<RigidBody>()->setKinematic(true);
            movers.push_back(o);
            from.push_back(p);
            float a = ang(rng);
            dir.emplace_back(std::cos(a), 0, std::sin(a));
        }
        engine.step(Time::fixedStep);
        for (int i = 0; i < 200; ++i) step();
    }

    /// One physics step: every walker moves, then the world steps and raises the callbacks.
    void step() {
        ++steps;
        const float t = static_cast<float>(steps) * Time::fixedStep;
        for (std::size_t i = 0; i < movers.size(); ++i) {
            // Back and forth along a 60 m line.
            float s = std::fmod(t * kSpeed, 120.f);
            float along = s < 60 ? s : 120 - s;
            movers[i]->setPosition(from[i] + dir[i] * (along - 30));
        }
        world->physicsStep(Time::fixedStep);
    }
};

Level& withRelays() {
    static Level l(true);
    return l;
}

/// The callbacks our relays received over `kRecorded` steps of the relay level, in order.
constexpr int kRecorded = 1000;
const std::vector<Event>& recorded() {
    static std::vector<Event> events = [] {
        Level& l = withRelays();
        std::vector<Event> out;
        std::vector<Recorder*> recs;
        for (SceneObject* root : l.engine.sceneRoots())
            if (auto* relay = root->getComponent<TriggerEvents>()) {
                auto* r = root->addComponent<Recorder>();
                r->out = &out;
                r->relay = relay;
                recs.push_back(r);
            }
        for (int i = 0; i < kRecorded; ++i) l.step();
        for (Recorder* r : recs) r->setEnabled(false);
        return out;
    }();
    return events;
}

/// Our callbacks alone: the recorded steps' callbacks replayed straight into the relays.
void replayCallbacks(benchmark::State& st) {
    const std::vector<Event>& ev = recorded();
    for (auto _ : st) {
        for (const Event& e : ev) switch (e.type) {
                case PhysicsEventType::TriggerEnter:
                    e.relay->onTriggerEnter(*e.other);
                    break;
                case PhysicsEventType::TriggerStay:
                    e.relay->onTriggerStay(*e.other);
                    break;
                default:
                    e.relay->onTriggerExit(*e.other);
                    break;
            }
    }
    st.counters["callbacks/step"] = static_cast<double>(ev.size()) / kRecorded;
    st.SetItemsProcessed(st.iterations() * kRecorded);  // steps replayed
}
Level& bare() {
    static Level l(false);
    return l;
}

void run(benchmark::State& st, Level& l) {
    long e0 = l.tally->enters + l.tally->exits;
    long s0 = l.steps;
    for (auto _ : st) l.step();
    long steps = l.steps - s0;
    if (steps > 0)
        st.counters["hook calls/step"] =
            static_cast<double>(l.tally->enters + l.tally->exits - e0) / static_cast<double>(steps);
    st.counters["pairs inside"] = static_cast<double>(l.world->stats().touchingPairs);
}

void relayStep(benchmark::State& st) {
    run(st, withRelays());
}
void bareStep(benchmark::State& st) {
    run(st, bare());
}

/// The pair table, then the callbacks' time per step as a share of the step with relays.
class ShareReporter : public PairReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        PairReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            const std::string& n = r.run_name.function_name;
            if (n.find("replayed") != std::string::npos)
                callbacksPerStep_ = r.GetAdjustedRealTime() / kRecorded;
            else if (n.find("/ours") != std::string::npos)
                step_ = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        PairReporter::Finalize();
        if (step_ > 0 && callbacksPerStep_ > 0)
            std::printf(
                "\nper physics step with relays: %.2f us, of which our callbacks %.3f us "
                "(%.2f%%)\n",
                step_, callbacksPerStep_, 100 * callbacksPerStep_ / step_);
        std::fflush(stdout);
    }

private:
    double step_ = 0, callbacksPerStep_ = 0;
};

}  // namespace
}  // namespace heist::bench

int main(int argc, char** argv) {
    using namespace heist::bench;
    initializeInterleaved(argc, argv);
    auto reg = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    };
    // "ours" is the level with the relays, "raw" the same volumes bare: the ratio above 1 is
    // what the relays and their bound calls add to a step.
    reg("500 volumes, 50 walkers, physics step/ours", relayStep);
    reg("500 volumes, 50 walkers, physics step/raw", bareStep);
    benchmark::RegisterBenchmark("our callbacks of 1000 recorded steps, replayed", replayCallbacks)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
