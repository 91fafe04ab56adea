#pragma once
// BotMap: what the bot knows of the level beyond the navigation mesh, as a cost field for its
// routes - the doors that stand closed (the mesh was built as if they were not there), the
// places it found it could not pass, and the places it would rather not be seen in (a
// watcher's sight volume, a security camera's view) with how much a metre there weighs.
//
// Boxes are world-space, axis-aligned; heights count from the feet.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "tools/bot/BotNav.h"

namespace heist {

class BotGuards;
class UseDoor;
class Engine;
class SceneObject;

struct BotBox {
    Vec3 min{0}, max{0};
    [[nodiscard]] bool contains(const Vec3& p, float margin = 0) const;
    /// The share (0..1) of the segment from `a` to `b` inside the box grown by `margin`
    /// sideways, for a body standing `height` tall on the segment.
    [[nodiscard]] float overlap(const Vec3& a, const Vec3& b, float margin, float height) const;
    [[nodiscard]] Vec3 centre() const { return (min + max) * 0.5f; }
};

struct BotZone {
    BotBox box;
    float weight = 20;  ///< extra cost factor for a metre inside
    std::string why;    ///< "the counter's sight", "security camera"
    Ref<SceneObject> owner;
    /// The last game time the bot stood in it (-1: never); kept by the bot as it walks.
    mutable double lastInside = -1;
};

class BotMap : public BotCostField {
public:
    /// The guards whose sight weighs on routes (null: none), for a body walking crouched or not,
    /// and the extra cost factor of a metre in one guard's sight (half that for a metre where
    /// a guard would take the player as its target).
    const BotGuards* guards = nullptr;
    bool crouched = false;
    float guardWeight = 30;
    /// Width of the bot's body, world units (the capsule radius and a little room).
    float bodyRadius = 0.35f;
    float bodyHeight = 2.0f;

    /// Reads the level: its doors (UseDoor), sight volumes (CarEyeSight) and cameras
    /// (CameraEye) that are running now.
    void survey(Engine& engine);
    /// A spot the bot found it cannot pass (something the mesh does not know of), world
    /// units across.
    void addObstacle(const Vec3& at, float size);
    void clearObstacles() { obstacles_.clear(); }

    [[nodiscard]] float factor(const Vec3& a, const Vec3& b) const override;

    const std::vector<BotZone>& zones() const { return zones_; }
    /// The zone `p` (feet) stands in, or null.
    [[nodiscard]] const BotZone* zoneAt(const Vec3& p) const;

private:
    struct DoorLeaf {
        Ref<UseDoor> door;
        std::vector<BotBox> boxes;  // the leaf's colliders, as they stood when surveyed
    };
    std::vector<DoorLeaf> doors_;
    std::vector<BotBox> obstacles_;
    std::vector<BotZone> zones_;
};

/// The world-space bounds of every running solid collider on `object` and below it.
[[nodiscard]] bool colliderBounds(const SceneObject& object, BotBox& out, bool triggers = false);

}  // namespace heist
