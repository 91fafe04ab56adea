#include "app/AudioOcclusion.h"

#ifdef HEIST_HAS_PHYSICS
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace heist {

namespace {
// The last stretch of the line belongs to the source's own body (a guard's capsule, a door's
// frame): hits there do not count as a wall.
constexpr float kOwnBody = 0.6f;
}  // namespace

void installAudioOcclusion(Engine& engine) {
    AudioSystem* audio = AudioSystem::of(engine);
    if (!audio) return;
    audio->setOcclusionTest(
        [&engine](const Vec3& listener, const Vec3& source, const SceneObject* emitter) {
            PhysicsWorld* world = engine.service<PhysicsWorld>();
            if (!world) return false;
            const Vec3 d = source - listener;
            const float len = glm::length(d);
            if (len <= kOwnBody) return false;
            // Walls are static: characters, cars and props that move do not muffle.
            return world->raycastAny(
                listener, d, len - kOwnBody,
                [emitter](const RaycastHit& h) {
                    return h.collider && !h.collider->attachedRigidBody() &&
                           !(emitter && h.object && h.object->isDescendantOf(*emitter));
                },
                PhysicsWorld::AnyOf::StaticOnly, kDefaultQueryLayers, QueryTriggers::Ignore);
        });
}

}  // namespace heist
#else
namespace heist {
void installAudioOcclusion(Engine&) {}  // no physics in this build: nothing is occluded
}  // namespace heist
#endif
