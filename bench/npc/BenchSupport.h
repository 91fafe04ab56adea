#pragma once
// What both guard scenarios share: the engine's navigation and physics services with their
// own time measured (subclasses that time the service's frame and step calls), a timer for
// the sight rays, and a headless run at a fixed frame rate.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshService.h"
#include "platform/physics/PhysicsWorld.h"

namespace heist::bench {

using Clock = std::chrono::steady_clock;

/// Seconds of wall time spent in each part, summed over the measured frames. The rays come
/// from the physics world's own query measure: every ray query of the frame, which in the
/// wander scenario are the sight rays and with the guards also their shots and the audio
/// occlusion rays of the sounds they play.
struct Timers {
    double rays = 0;
    double nav = 0;
    double physics = 0;
    bool on = false;
};

struct ScopedTimer {
    explicit ScopedTimer(double& sink) : sink_(sink), start_(Clock::now()) {}
    ~ScopedTimer() { sink_ += std::chrono::duration<double>(Clock::now() - start_).count(); }
    double& sink_;
    Clock::time_point start_;
};

/// The engine's navigation service, its frame timed.
class TimedNav : public NavMeshService {
public:
    TimedNav(Engine* e, NavMeshOptions o, Timers& t) : NavMeshService(e, std::move(o)), t_(t) {}
    void beginFrame() override {
        ScopedTimer s(t_.nav);
        NavMeshService::beginFrame();
    }

private:
    Timers& t_;
};

/// The engine's physics service, its steps timed (the sight rays are timed where they are
/// cast).
class TimedPhysics : public PhysicsWorld {
public:
    TimedPhysics(Engine* e, Timers& t) : PhysicsWorld(e), t_(t) {}
    void beginFrame() override {
        ScopedTimer s(t_.physics);
        PhysicsWorld::beginFrame();
    }
    void physicsStep(float dt) override {
        ScopedTimer s(t_.physics);
        PhysicsWorld::physicsStep(dt);
    }

private:
    Timers& t_;
};

inline std::string benchCacheDir() {
    return (std::filesystem::temp_directory_path() /
            ("heist-npc-bench-" + std::to_string(::getpid())))
        .string();
}

/// Adds the timed services under the engine's own service types.
inline void addTimedServices(Engine& engine, Timers& timers, int agents) {
    engine.addService<PhysicsWorld>(std::make_unique<TimedPhysics>(&engine, timers));
    NavMeshOptions o;
    o.cacheDir = benchCacheDir();
    o.initialAgentCapacity = agents;
    engine.addService<NavMeshService>(std::make_unique<TimedNav>(&engine, o, timers));
}

struct Measured {
    double realtimeX = 0;
    double frames = 0;
    double wall = 0;
    std::uint64_t rays = 0;
    Timers parts;
};

/// Runs 2 game seconds to settle, then `gameSeconds` at `fps` frames per game second; the
/// timers count only the measured part.
inline Measured runFrames(Engine& engine, Timers& timers, int fps, double gameSeconds) {
    const double dt = 1.0 / fps;
    for (int i = 0; i < 2 * fps; ++i) engine.step(dt);
    timers = Timers{};
    PhysicsWorld* world = engine.service<PhysicsWorld>();
    world->timeQueries = true;
    world->queryWallSeconds = 0;
    world->queryCount = 0;
    const int frames = static_cast<int>(gameSeconds * fps);
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) engine.step(dt);
    Measured m;
    m.wall = std::chrono::duration<double>(Clock::now() - start).count();
    m.frames = frames;
    m.realtimeX = gameSeconds / m.wall;
    m.parts = timers;
    m.parts.rays = world->queryWallSeconds;
    m.rays = world->queryCount;
    return m;
}

inline void printSplit(const char* scenario, int n, const Measured& m) {
    const double us = 1e6 / m.frames;
    const double total = m.wall * us;
    const double rays = m.parts.rays * us, nav = m.parts.nav * us, phys = m.parts.physics * us;
    const double rest = total - rays - nav - phys;
    std::printf(
        "  %s N=%d per tick: %.1f us = ray queries %.1f (%.0f%%), navigation %.1f (%.0f%%), "
        "physics step %.1f (%.0f%%), behaviour and engine %.1f (%.0f%%); %.1f rays per tick\n",
        scenario, n, total, rays, 100 * rays / total, nav, 100 * nav / total, phys,
        100 * phys / total, rest, 100 * rest / total, static_cast<double>(m.rays) / m.frames);
}

void runWander(int n, double gameSeconds);
void runGuards(int n, double gameSeconds);

}  // namespace heist::bench
