/*
 * Steers one agent over the navigation mesh, either through the Detour crowd or, with avoidance
 * quality 0, along a path of its own. Enabling joins the service and places the agent; from then
 * on the direct flag or a crowd index of 0 or more says which of the two moves it, and the queries
 * branch on that. Most setters store their value and hand it on through pushParams, which also
 * switches the agent between the two ways. Off the mesh, velocities are zero and the position is
 * the object's own.
 */
#include "platform/nav/NavAgent.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavInternal.h"
#include "platform/physics/TransformKey.h"

namespace heist {

void NavAgent::reflect(TypeBuilder<NavAgent>& t) {
    t.field("speed", &NavAgent::speed_)
        .range(0, 1000)
        .field("acceleration", &NavAgent::acceleration_)
        .range(0, 10000)
        .field("angularSpeed", &NavAgent::angularSpeed_)
        .range(0, 100000)
        .field("radius", &NavAgent::radius_)
        .range(0, 100)
        .field("height", &NavAgent::height_)
        .range(0, 100)
        .field("stoppingDistance", &NavAgent::stoppingDistance_)
        .range(0, 1000)
        .field("baseOffset", &NavAgent::baseOffset_)
        .field("avoidanceQuality", &NavAgent::avoidanceQuality_)
        .field("updatePosition", &NavAgent::updatePosition)
        .field("updateRotation", &NavAgent::updateRotation);
}

void NavAgent::onEnable() {
    nav_ = engine().service<NavMeshService>();
    if (!nav_) {
        // One flag for the whole process: the first agent without a service logs, later ones stay
        // silent.
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::warning("NavAgent on '" + object().path() +
                         "': the engine has no NavMeshService; agents stay put");
        }
        return;
    }
    auto& m = *nav_->impl_;
    m.agents.push_back(this);
    hasTarget_ = false;
    // The mesh point lies baseOffset_ below the object: at height 1.5 with an offset of 1, the
    // search starts from 0.5. The result is ignored, so the agent stays registered even when no
    // mesh is near.
    m.place(*this, object().position() - Vec3(0, baseOffset_, 0));
    NavMeshService::Impl::remember(*this);
}

void NavAgent::onDisable() {
    if (!nav_) return;
    auto& m = *nav_->impl_;
    m.unplace(*this);
    std::erase(m.agents, this);
    hasTarget_ = false;
    nav_ = nullptr;
}

bool NavAgent::isOnNavMesh() const {
    return nav_ && (crowdIndex_ >= 0 || direct_);
}

bool NavAgent::setDestination(const Vec3& target) {
    if (!isOnNavMesh()) return false;
    auto& m = *nav_->impl_;
    float ext[3];
    NavMeshService::Impl::placementExtents(*this, ext);
    // Half sizes of the search box: at least 2 sideways and 4 up and down, so a small agent can
    // still be sent to a target somewhat off the mesh.
    ext[0] = std::max(ext[0], 2.f);
    ext[1] = std::max(ext[1], 4.f);
    ext[2] = std::max(ext[2], 2.f);
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour can report success with a zero reference when the box holds no polygon, so both are
    // tested.
    if (dtStatusFailed(m.query->findNearestPoly(&target.x, ext, &m.filter, &ref, nearest)) || !ref)
        return false;
    if (direct_) {
        if (!m.directPath(*this, Vec3(nearest[0], nearest[1], nearest[2]))) return false;
    } else if (!m.crowd->requestMoveTarget(crowdIndex_, ref, nearest)) {
        return false;
    }
    destination_ = Vec3(nearest[0], nearest[1], nearest[2]);
    hasTarget_ = true;
    // A speed cap left from braking toward the previous destination would slow the agent on its
    // way to the new one.
    if (brakeSpeed_ >= 0) {
        brakeSpeed_ = -1;
        pushParams();
    }
    return true;
}

Vec3 NavAgent::destination() const {
    return hasTarget_ ? destination_ : nextPosition();
}

void NavAgent::resetPath() {
    if (direct_) {
        path_.clear();
        pathNext_ = 0;
    } else if (isOnNavMesh()) {
        nav_->impl_->crowd->resetMoveTarget(crowdIndex_);
    }
    hasTarget_ = false;
    if (brakeSpeed_ >= 0) {
        brakeSpeed_ = -1;
        pushParams();
    }
}

bool NavAgent::warp(const Vec3& position) {
    if (!nav_) return false;
    auto& m = *nav_->impl_;
    // Cleared before placing, so the old destination is gone even when the warp fails.
    hasTarget_ = false;
    if (!m.place(*this, position)) return false;
    const Vec3 p = nextPosition();
    object().setPosition(Vec3(p.x, p.y + baseOffset_, p.z));
    // Must follow setPosition, or the service would take this move for one made by someone else.
    NavMeshService::Impl::remember(*this);
    return true;
}

void NavAgent::setStopped(bool on) {
    stopped_ = on;
    pushParams();
}

bool NavAgent::hasPath() const {
    if (!isOnNavMesh() || !hasTarget_) return false;
    // A direct path is searched inside setDestination, so it cannot turn out unreachable later.
    if (direct_) return true;
    return nav_->impl_->crowd->getAgent(crowdIndex_)->targetState != DT_CROWDAGENT_TARGET_FAILED;
}

bool NavAgent::pathPending() const {
    if (!isOnNavMesh() || !hasTarget_ || direct_) return false;
    auto s = nav_->impl_->crowd->getAgent(crowdIndex_)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavAgent::remainingDistance() const {
    if (!hasPath()) return 0;
    // No corners are known yet, so this is the straight line: from the origin to (3, 0, 4) it
    // gives 5.
    if (pathPending()) return glm::length(destination_ - nextPosition());
    std::vector<Vec3> c;
    nav_->impl_->corners(*this, c);
    float d = 0;
    // Sums the legs between neighbouring corners: (0, 0, 0), (3, 0, 0), (3, 0, 4) give 3 + 4 = 7.
    // Fewer than two corners give 0.
    for (std::size_t i = 1; i < c.size(); ++i) d += glm::length(c[i] - c[i - 1]);
    return d;
}

std::vector<Vec3> NavAgent::pathCorners() const {
    std::vector<Vec3> c;
    if (nav_) nav_->impl_->corners(*this, c);
    return c;
}

Vec3 NavAgent::velocity() const {
    if (!isOnNavMesh()) return Vec3(0);
    if (direct_) return vel_;
    const float* v = nav_->impl_->crowd->getAgent(crowdIndex_)->vel;
    return Vec3(v[0], v[1], v[2]);
}

Vec3 NavAgent::desiredVelocity() const {
    if (!isOnNavMesh()) return Vec3(0);
    if (direct_) return dvel_;
    const float* v = nav_->impl_->crowd->getAgent(crowdIndex_)->dvel;
    return Vec3(v[0], v[1], v[2]);
}

Vec3 NavAgent::nextPosition() const {
    if (!isOnNavMesh()) return object().position() - Vec3(0, baseOffset_, 0);
    if (direct_) return pos_;
    const float* p = nav_->impl_->crowd->getAgent(crowdIndex_)->npos;
    return Vec3(p[0], p[1], p[2]);
}

void NavAgent::pushParams() {
    if (!isOnNavMesh()) return;
    auto& m = *nav_->impl_;
    // The two disagree once the quality has crossed 0, as when it goes from 2 to 0.
    if (direct_ != (avoidanceQuality_ == 0)) {
        // Avoiding others or not changes who moves the agent: placed again where it stands,
        // its destination kept.
        const bool target = hasTarget_;
        const Vec3 dest = destination_;
        if (m.place(*this, nextPosition()) && target) setDestination(dest);
        return;
    }
    if (direct_) return;  // its settings are read as it moves
    dtCrowdAgentParams p;
    // The whole set is rebuilt from the fields, so a setter need not say which value it changed.
    nav_->impl_->params(*this, p);
    nav_->impl_->crowd->updateAgentParameters(crowdIndex_, &p);
}

void NavAgent::setSpeed(float s) {
    speed_ = s;
    pushParams();
}

void NavAgent::setAcceleration(float a) {
    acceleration_ = a;
    pushParams();
}

void NavAgent::setRadius(float r) {
    radius_ = r;
    pushParams();
}

void NavAgent::setHeight(float h) {
    height_ = h;
    pushParams();
}

void NavAgent::setAvoidanceQuality(int q) {
    avoidanceQuality_ = q;
    pushParams();
}

}  // namespace heist
