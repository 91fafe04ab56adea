// A mission's plan as scene files write it: steps in order with their places, and a clear fault
// (file:line) for a step a designer mistyped. Objective counters count only while their mission
// runs, and reach their goal once.
#include <gtest/gtest.h>

#include "mission/MissionComponents.h"
#include "mission/MissionPlan.h"
#include "mission/ObjectiveCounter.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace heist {
namespace {

std::string planScene(const std::string& steps) {
    return "objects:\n"
           "  - name: Shop\n"
           "  - name: Mission\n"
           "    components:\n"
           "      - type: MissionPlan\n"
           "        steps:\n" +
           steps +
           "    children:\n"
           "      - name: Door\n";
}

TEST(MissionPlan, StepsKeepTheirOrderPlacesToolsAndTimes) {
    registerMissionComponents();
    Engine engine;
    SceneLoader loader("/nonexistent");
    SceneObject* holder = engine.createObject("holder");
    ASSERT_TRUE(loader.buildText(planScene("          - {do: buy, tool: 2, at: Shop}\n"
                                           "          - {do: use, at: ./Door, seconds: 4}\n"
                                           "          - {do: leave, at: Shop}\n"),
                                 "plan.yaml", engine, *holder))
        << loader.errors()[0];
    auto* plan = holder->find("Mission")->getComponent<MissionPlan>();
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->steps.size(), 3u);
    EXPECT_EQ(plan->steps[0].kind, PlanStepKind::Buy);
    EXPECT_EQ(plan->steps[0].tool, 2);
    // A plain path is looked up from the top of the loaded scene, while "./Door" below starts at
    // the object that carries the plan.
    EXPECT_EQ(plan->steps[0].at.get(), holder->find("Shop"));
    // A step without seconds takes the default of its kind, and a step without a tool reads -1,
    // which cannot be mistaken for tool 0.
    EXPECT_EQ(plan->steps[0].ownSeconds(), MissionPlan::defaultSeconds(PlanStepKind::Buy));
    EXPECT_EQ(plan->steps[1].at.get(), holder->find("Mission/Door"));
    EXPECT_EQ(plan->steps[1].ownSeconds(), 4);
    EXPECT_EQ(plan->steps[2].kind, PlanStepKind::Leave);
    EXPECT_EQ(plan->steps[2].tool, -1);
}

TEST(MissionPlan, AMistypedStepIsAFaultAtItsLine) {
    registerMissionComponents();
    struct Case {
        const char* step;
        const char* fault;
    };
    // Each row holds one mistake, and its text need only occur somewhere in the first error. The
    // first row stops in the middle of the list of step names, so kinds added after "sell" do not
    // break it.
    const Case cases[] = {
        {"{do: rob, at: Shop}", "plan.yaml:7: no plan step 'rob' (steps: buy, gate, use, sell"},
        {"{do: use}", "plan.yaml:7: a plan step needs 'at'"},
        {"{at: Shop}", "plan.yaml:7: a plan step needs 'do'"},
        {"{do: buy, at: Shop}", "plan.yaml:7: a buy step needs 'tool' (0 to 3)"},
        {"{do: buy, tool: 4, at: Shop}", "plan.yaml:7: tool must be from 0 to 3, got 4"},
        {"{do: gate, tool: 1, at: Shop}", "plan.yaml:7: only a buy step takes a tool"},
        {"{do: use, at: Shop, seconds: -1}", "plan.yaml:7: seconds must be 0 or more"},
        {"{do: use, at: Shop, wait: 2}", "plan.yaml:7: unknown key 'wait' in a plan step"},
        {"{do: use, at: Nowhere}", "plan.yaml:7: no object at path 'Nowhere'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // A new engine and loader for each row keep earlier errors out, so errors()[0] belongs to
        // this step.
        Engine engine;
        SceneLoader loader("/nonexistent");
        SceneObject* holder = engine.createObject("holder");
        EXPECT_FALSE(loader.buildText(planScene(std::string("          - ") + c.step + "\n"),
                                      "plan.yaml", engine, *holder));
        ASSERT_FALSE(loader.errors().empty());
        EXPECT_NE(loader.errors()[0].find(c.fault), std::string::npos) << loader.errors()[0];
    }
}

// The counter sits on a child of the mission, so switching off the parent is enough to stop it.
// With a goal of 2, the first counted Add gives 1 and no event, the second gives 2 and fires, and
// the third changes neither the count nor the number of events.
TEST(ObjectiveCounter, ReachesItsGoalOnceAndOnlyWhileItsMissionRuns) {
    Engine engine;
    SceneObject* mission = engine.createObject("Mission");
    auto* counter = engine.createObject("Goods", mission)->addComponent<ObjectiveCounter>();
    counter->required = 2;
    int reached = 0;
    counter->onReached.addListener([&reached] { ++reached; });
    mission->setActive(false);
    counter->Add();
    EXPECT_EQ(counter->count, 0) << "a mission not being played counts nothing";
    mission->setActive(true);
    counter->Add();
    EXPECT_EQ(reached, 0);
    counter->Add();
    counter->Add();
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(counter->count, 2);
}

}  // namespace
}  // namespace heist
