#pragma once
// BotCar: drives the car the player sits in to a delivery point with the same axes the player
// drives it with ("Vertical" throttle and brake, "Horizontal" steering, "Jump" the handbrake),
// following a route over the navigation mesh: it steers for a point some way ahead on the
// route, slows for bends and for the goal, stops inside the goal's volume, and backs up and
// tries again when it runs into something.
//
// Speeds are world units per second; times game seconds.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "tools/bot/BotNav.h"

namespace heist {

class BotControls;
class CarController;
class Engine;
class SceneObject;

class BotCar {
public:
    enum class Status { Driving, Arrived, Failed };

    float cruiseSpeed = 11;  ///< on straight road
    float bendSpeed = 4;     ///< through a sharp bend

    BotCar(Engine& engine, BotNav& nav) : engine_(engine), nav_(nav) {}

    /// One frame toward the volume `goal`; sets the driving axes.
    Status tick(BotControls& c, SceneObject& goal);
    [[nodiscard]] const std::string& failure() const { return failure_; }

private:
    CarController* findCar() const;
    /// The point `ahead` world units further along the route than the car.
    Vec3 lookAhead(const Vec3& from, float ahead);

    Engine& engine_;
    BotNav& nav_;
    Ref<CarController> car_;
    BotRoute route_;
    bool planned_ = false;
    std::string failure_;
    double slowSince_ = -1;
    double reverseUntil_ = -1;
    float reverseSteer_ = 0;
    int reversals_ = 0;
    std::size_t progress_ = 0;  // the route's leg the car is on
};

}  // namespace heist
