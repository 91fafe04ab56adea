#pragma once
// NavAgent: moves its object over the navigation mesh toward a destination, avoiding other
// agents. Registered with the engine's NavMeshService while it runs; switching it off and on
// places it again at its object's position.
//
// Scene-file fields: speed (3.5), acceleration (8), angularSpeed (120 degrees/s), radius
// (0.5), height (2), stoppingDistance (0), baseOffset (0), avoidanceQuality (0 none, 1 low,
// 2 medium, 3 good, 4 high; 2), updatePosition (true), updateRotation (true).
//
// A destination is reached once the agent is within max(stoppingDistance, 0.05) of it along
// its path; the agent brakes (within its acceleration) so that it stops about there, and the
// path is dropped (hasPath false).
//
// An agent with avoidanceQuality 0 avoids nobody and is avoided by nobody: it walks the
// corners of its shortest path (found when the destination is set), through other agents,
// without the crowd's per-frame work, and stops at the destination.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class NavMeshService;
template <class T>
class TypeBuilder;

class NavAgent : public ScriptComponent {
public:
    static void reflect(TypeBuilder<NavAgent>& t);

    /// Asks for a path to `target` (snapped to the mesh). False when the agent is not on the
    /// mesh or no mesh is near the target.
    bool setDestination(const Vec3& target);
    /// The destination asked for last (snapped), or the agent's position.
    Vec3 destination() const;
    /// Drops the path; the agent brakes to a stop.
    void resetPath();
    /// Moves the agent to `position` at once (snapped to the mesh), dropping its path. False
    /// when no mesh is near.
    bool warp(const Vec3& position);

    bool isStopped() const { return stopped_; }
    /// A stopped agent keeps its path but brakes and stands until released.
    void setStopped(bool on);
    /// A destination was accepted and not yet reached or found unreachable.
    bool hasPath() const;
    /// The path is still being searched.
    bool pathPending() const;
    bool isOnNavMesh() const;
    /// Distance along the path to the destination; 0 without a path.
    float remainingDistance() const;
    Vec3 velocity() const;
    Vec3 desiredVelocity() const;
    /// The agent's position on the mesh (the object's minus baseOffset).
    Vec3 nextPosition() const;
    /// The current position followed by the path's corner points up to the destination.
    std::vector<Vec3> pathCorners() const;

    float speed() const { return speed_; }
    void setSpeed(float s);
    float acceleration() const { return acceleration_; }
    void setAcceleration(float a);
    float angularSpeed() const { return angularSpeed_; }
    void setAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    float stoppingDistance() const { return stoppingDistance_; }
    void setStoppingDistance(float d) { stoppingDistance_ = d; }
    float baseOffset() const { return baseOffset_; }
    int avoidanceQuality() const { return avoidanceQuality_; }
    void setAvoidanceQuality(int q);
    bool updatePosition = true;
    bool updateRotation = true;

    void onEnable() override;
    void onDisable() override;

private:
    friend class NavMeshService;
    void pushParams();

    float speed_ = 3.5f;
    float acceleration_ = 8.f;
    float angularSpeed_ = 120.f;
    float radius_ = 0.5f;
    float height_ = 2.f;
    float stoppingDistance_ = 0.f;
    float baseOffset_ = 0.f;
    int avoidanceQuality_ = 2;
    bool stopped_ = false;

    // Run-time state kept by the service.
    NavMeshService* nav_ = nullptr;  // non-owning: the engine owns the service
    int crowdIndex_ = -1;
    bool hasTarget_ = false;
    Vec3 destination_{0, 0, 0};
    // The object's transform as the service last left it: a root object's own version, or the
    // key of its chain; and the yaw it was given.
    std::uint64_t writtenKey_ = 0;
    std::uint64_t writtenVersion_ = 0;
    bool writtenRoot_ = false;
    float yaw_ = 0;
    float brakeSpeed_ = -1;  // speed cap while braking for the stopping distance, or -1
    // An agent that avoids nobody (avoidanceQuality 0) is moved by the service along its
    // path's corners without the crowd: then `direct_` is set and crowdIndex_ stays -1.
    bool direct_ = false;
    std::vector<Vec3> path_;  // corners after the start, the (reachable) destination last
    std::size_t pathNext_ = 0;
    Vec3 pos_{0, 0, 0};  // on the mesh
    Vec3 vel_{0, 0, 0};
    Vec3 dvel_{0, 0, 0};
};

}  // namespace heist
