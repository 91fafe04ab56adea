#pragma once
// BotActor: plays a mission's plan through the player's controls, one step after another.
// Each frame it reads the game (where the player is, what the screen shows, what the level's
// objects are doing) and sets the controls for the next frame; it never moves, tags or calls
// anything in the game itself.
//
//   buy      walk into the heist shop until its shelves show, tap the tool's buy button
//   gate     walk into the tool gate until its target opens for use
//   use      walk to a spot in reach of the target, look at it, press use
//   sell     walk into the pawn shop until its goods show, tap each held kind's sell button
//            once per unit, close the panel
//   drive    walk up to the car until the get-in button shows, tap it
//   deliver  drive the car into the delivery point and stop there
//   reach    walk into a volume (or to a point)
//   leave    walk into a volume and out again
//
// Times are game seconds; distances world units.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mission/MissionPlan.h"
#include "platform/core/Math.h"
#include "tools/bot/BotBody.h"
#include "tools/bot/BotGuards.h"
#include "tools/bot/BotMap.h"
#include "tools/bot/BotNav.h"
#include "tools/bot/BotWalk.h"

namespace heist {

class BotCar;
class BotControls;
class Engine;

/// One line for the log: "use Missions/Night Shift/Level/Safe".
[[nodiscard]] std::string describeStep(const PlanStep& step);

class BotActor {
public:
    enum class State { Busy, Done, Failed };

    BotActor(Engine& engine, BotControls& controls);
    ~BotActor();

    void setPlan(std::vector<PlanStep> steps);
    /// One frame of thinking: reads the game, sets the controls.
    State tick();

    [[nodiscard]] const std::string& failure() const { return failure_; }
    [[nodiscard]] std::size_t stepIndex() const { return step_; }
    [[nodiscard]] const std::vector<PlanStep>& plan() const { return plan_; }
    BotBody& body() { return body_; }
    BotMap& map() { return map_; }
    BotGuards& guards() { return guards_; }
    /// Log lines for `--verbose` runs (each step's start and end).
    bool verbose = false;

private:
    enum class Go { Walking, There, Failed };
    /// Walks toward `goal` (feet), within `radius`; plans on a new goal and around spots it
    /// gets stuck at.
    Go go(const Vec3& goal, float radius);
    /// Some guard would see the route's next few metres.
    bool exposedAhead(const Vec3& feet) const;
    /// Walks into a trigger volume until `done` holds.
    State enterVolume(SceneObject& volume, bool done);
    void beginStep();
    void finishStep();
    State fail(std::string why);
    double now() const;

    State stepBuy(const PlanStep& s);
    State stepGate(const PlanStep& s);
    State stepUse(const PlanStep& s);
    State stepSell(const PlanStep& s);
    State stepDrive(const PlanStep& s);
    State stepDeliver(const PlanStep& s);
    State stepReach(const PlanStep& s, bool leave);

    /// A spot (feet) from which the use action reaches `target` at `aim`, nearest by route.
    std::optional<Vec3> useSpot(SceneObject& target, const Vec3& aim);
    /// Whether the use action from the view as it is now would reach `target`.
    bool useReaches(SceneObject& target) const;
    /// What the view's use ray meets now (the log of a failed reach).
    std::string useHitName() const;

    Engine& engine_;
    BotControls& controls_;
    BotBody body_;
    BotNav nav_;
    BotMap map_;
    BotWalk walk_;
    BotGuards guards_;
    double nextSurvey_ = 0;
    double lastPlan_ = 0;
    double waitSince_ = -1;
    std::unique_ptr<BotCar> car_;
    std::vector<PlanStep> plan_;
    std::size_t step_ = 0;
    bool started_ = false;
    std::string failure_;

    // The walk in progress.
    Vec3 goal_{0};
    float goalRadius_ = 0;
    bool haveGoal_ = false;
    int replans_ = 0;
    double directUntil_ = -1;

    // The step in progress.
    int phase_ = 0;
    double phaseSince_ = 0;
    int attempts_ = 0;
    Vec3 spot_{0};
    Vec3 aim_{0};
    Vec3 entry_{0};
    Vec3 exit_{0};
    Ref<SceneObject> volumeGoalOf_;  // the volume volumeGoal_ was found for
    Vec3 volumeGoal_{0};
    std::vector<Vec3> badSpots_;
};

}  // namespace heist
