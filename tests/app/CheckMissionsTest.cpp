// heist check-missions on a career of two small missions (data/small_career): the fixture as it
// is passes with the coins its plans earn; faults seeded into a copy are each reported at the
// line that carries them, with the mission's index. Then the shipped missions, whose career
// the check proves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CheckMissions.h"
#include "app/Game.h"

namespace fs = std::filesystem;

namespace heist {
namespace {

// Returns the whole file as one string. A file that cannot be opened gives an empty string, which
// edit() and at() then report as text not found.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One fault to a line. No faults give "", so a clean check can be compared with the empty string
// and a failure prints the whole list.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Each test gets its own copy of the small career on disk. edit() seeds a fault, at() works out
// where the report should place it, and check() runs the checker on the copy, so the fixture data
// itself stays as it is.
struct CheckMissions : ::testing::Test {
    fs::path dir;

    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // directories. Leftovers under the same name are removed before the copy.
        dir = fs::temp_directory_path() /
              ("heist-check-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::copy(HEIST_APP_TEST_DATA "/small_career", dir, fs::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form reports a failed removal through `ec` instead of throwing out of the
        // teardown.
        fs::remove_all(dir, ec);
    }
    /// Replaces the one place `from` is written in the copy's `file` with `to`.
    void edit(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = readFile(dir / file);
        std::size_t at = text.find(from);
        // A failed ASSERT returns from edit() alone, with the file unchanged. The calling test is
        // marked as failed but goes on.
        ASSERT_NE(at, std::string::npos) << file << " has no '" << from << "'";
        // Searching on from one character past the first match also finds a second one that
        // overlaps it. With two matches it would be unclear which place the fault was seeded in.
        ASSERT_EQ(text.find(from, at + 1), std::string::npos) << file << ": '" << from << "' twice";
        text.replace(at, from.size(), to);
        // The temporary stream is closed at the end of this statement, so the new text is on disk
        // before the next edit() or check() reads it.
        std::ofstream(dir / file) << text;
    }
    /// "file:line" of the first line of the copy's `file` holding `text`.
    std::string at(const std::string& file, const std::string& text) {
        // Reads the copy as it is now, so line numbers follow earlier edits. Taking out the four
        // lines of the guard, for example, moves all that follows in that file up by four.
        std::istringstream in(readFile(dir / file));
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (line.find(text) != std::string::npos) return file + ":" + std::to_string(n);
        // ASSERT macros need a function returning void, so the failure is recorded without
        // leaving, and the bare file name is returned without a line number.
        ADD_FAILURE() << file << " has no '" << text << "'";
        return file;
    }
    MissionCheckResult check() { return checkMissions(dir.string()); }
};

constexpr const char* kFirst = "templates/missions/first_job.yaml";
constexpr const char* kAlarm = "templates/missions/alarm.yaml";

TEST_F(CheckMissions, TheFixturePassesWithTheCoinsItsPlansEarn) {
    MissionCheckResult r = check();
    ASSERT_TRUE(r.built);
    EXPECT_EQ(joined(r.faults), "");
    ASSERT_EQ(r.career.size(), 2u);
    // 500 fresh - 500 for the hacking tool + 300 reward; three cash bundles held.
    EXPECT_EQ(r.career[0].coinsAtEnd, 300);
    EXPECT_EQ(r.career[0].toolsBought, std::vector<int>{0});
    EXPECT_EQ(r.career[0].lootHeldValue, 300);
    // The pawn shop takes the three from before and the three of this mission; + 400 reward.
    EXPECT_EQ(r.career[1].coinsAtEnd, 1300);
    EXPECT_EQ(r.career[1].lootHeldValue, 0);
    EXPECT_GT(r.career[0].routeMeters, 35);
    EXPECT_LT(r.career[0].routeMeters, 60);
}

// A gate whose tool is never bought in time, a waypoint off the mesh, a camera with no guards and
// a countdown shorter than the route, all in one copy.
TEST_F(CheckMissions, EachSeededFaultOfABrokenCopyIsReportedWhereItIsWritten) {
    // The gate now asks for a tool that the career has not bought by this mission, while the plan
    // still passes through it.
    edit(kAlarm, "CheckUniversalTool, door: ../CashBox", "CheckStethoScoope, door: ../CashBox");
    // Only z changes, from 5 to 55, which takes the waypoint off the navigation mesh.
    edit(kFirst, "{name: W2, position: [-5, 0, 5]}", "{name: W2, position: [-5, 0, 55]}");
    // Removes the one child with its NavAgent and AI. AlarmGuards itself stays, so the camera's
    // reference still resolves but leads to an empty group.
    edit(kAlarm,
         "          children:\n            - name: Guard\n              position: [-10, 0, 25]\n"
         "              components: [{type: NavAgent}, {type: AI}]\n",
         "");
    edit(kFirst, "timeAloted: 120", "timeAloted: 25");
    MissionCheckResult r = check();
    const std::string all = joined(r.faults);
    // Built after all four edits, because at() must see the final line numbers. The texts it looks
    // for are the edited ones, such as `timeAloted: 25`. The "300 by then" in the first message is
    // the balance mission 0 ends with.
    const std::string expected[] = {
        at(kAlarm, "{do: gate, at: ./Level/Gate}") +
            ": mission 1: plan step 2 (gate Level/Gate): the gate asks for the stethoscope, which "
            "the career does not own here (2500 coins; 300 by then)",
        at(kFirst, "name: W2") +
            ": mission 0: waypoint 2 of Level/Route (Level/Route/W2) is not on the navigation "
            "mesh",
        at(kAlarm, "spawnAI: ../AlarmGuards") +
            ": mission 1: the security camera Level/CameraSight wakes Level/AlarmGuards, which "
            "holds no guard",
        at(kFirst, "timeAloted: 25") +
            ": mission 0: the countdown (25 s) is shorter than 1.5 x the route",
    };
    for (const std::string& e : expected)
        EXPECT_NE(all.find(e), std::string::npos) << e << "\nin\n" << all;
    // The size must match too: a seeded fault may not bring further reports along with it.
    EXPECT_EQ(r.faults.size(), std::size(expected)) << all;

    std::ostringstream out;
    // The command checks the same copy again. Its return value here is the number of faults, 4,
    // which the summary line repeats.
    EXPECT_EQ(runCheckMissions(dir.string(), out), 4);
    EXPECT_NE(out.str().find("2 missions checked, 4 faults"), std::string::npos) << out.str();
}

// Faults a designer makes in a plan or its wiring, one at a time.
TEST_F(CheckMissions, FaultsOfPlansAndWiring) {
    // One replacement, handed to edit() as it stands, so `from` must occur exactly once in the
    // file at that moment.
    struct Edit {
        const char* file;
        const char* from;
        const char* to;
    };
    // The edits of a case are applied in order, each on the result of the one before. `fault` is a
    // part of the expected report, without the file and line in front.
    struct Case {
        const char* what;
        std::vector<Edit> edits;
        const char* fault;
    };
    // The whole plan of the alarm mission, which the last case deletes. It has to match the file
    // character for character. The cases keep a pointer into this string, so it must be declared
    // before them and outlive them.
    const std::string alarmPlan =
        "    - type: MissionPlan\n      steps:\n        - {do: use, at: ./Level/Loot}\n"
        "        - {do: gate, at: ./Level/Gate}\n        - {do: use, at: ./Level/CashBox}\n"
        "        - {do: sell, at: ./BlackMarket/PawnZone}\n"
        "        - {do: reach, at: ./Level/Getaway}\n";
    // Step numbers in the expected texts count from 1 in the edited plan. Without its gate step,
    // the alarm plan's use of CashBox moves from step 3 to step 2. In the first mission, reaching
    // the getaway is step 5: a step added after it becomes step 6, and a sale put in front of it
    // takes number 5 itself.
    const Case cases[] = {
        {"a purchase the career cannot pay",
         {{kFirst, "{do: buy, tool: 0", "{do: buy, tool: 2"}},
         "mission 0: plan step 1 (buy Shops/HeistShopZone): the ATM hacking device costs 1500 "
         "coins; the career has 500 here"},
        {"a gated target used without its gate",
         {{kAlarm, "        - {do: gate, at: ./Level/Gate}\n", ""}},
         "mission 1: plan step 2 (use Level/CashBox): Level/CashBox stays shut until its gate "
         "Level/Gate opens it"},
        {"a way out nothing opens",
         {{kAlarm, "                - {target: ../Getaway, component: ObjectSwitch, op: Show}\n",
           ""}},
         "mission 1: the plan ends without winning the mission"},
        {"a step after the win",
         {{kFirst, "        - {do: reach, at: ./Level/Getaway}\n",
           "        - {do: reach, at: ./Level/Getaway}\n        - {do: use, at: ./Level/Safe}\n"}},
         "mission 0: plan step 6 (use Level/Safe) comes after the mission is already won (at step "
         "5)"},
        {"a sale before the black market opens",
         {{kFirst, "      spawnPoint: ./SpawnPoint\n",
           "      spawnPoint: ./SpawnPoint\n      blackMarket: ./Level/Pawn\n"},
          {kFirst, "        - {do: reach, at: ./Level/Getaway}\n",
           "        - {do: sell, at: ./Level/Pawn}\n        - {do: reach, at: ./Level/Getaway}\n"},
          {kFirst, "        - name: NeedTool\n",
           "        - name: Pawn\n          position: [5, 1.5, 10]\n          components:\n"
           "            - {type: BoxCollider, isTrigger: true, size: [3, 3, 3]}\n"
           "            - {type: PawnShopEnterExit, activePanel: ., activeButtons: ., "
           "offNavigate: .}\n        - name: NeedTool\n"}},
         "mission 0: plan step 5 (sell Level/Pawn): the pawn shop opens only from mission 1 on"},
        {"a step in another mission",
         {{kFirst, "{do: use, at: ./Level/Safe}", "{do: use, at: Missions/Alarm/Level/Loot}"}},
         "mission 0: plan step 4 (use Missions/Alarm/Level/Loot) happens in mission 1"},
        {"a hook into another mission",
         {{kFirst, "{target: ../Getaway, component: ObjectSwitch, op: Show}",
           "{target: Missions/Alarm/Level/Getaway, component: ObjectSwitch, op: Show}"}},
         "on Missions/Alarm/Level/Getaway, which belongs to mission 1"},
        {"loot out of reach",
         {{kAlarm, "position: [-20, 1, 10]", "position: [-20, 6, 10]"}},
         "mission 1: the loot item Level/Loot is out of reach of the use action"},
        {"a gate off the ground",
         {{kAlarm, "position: [-20, 1.2, 20]", "position: [-20, 1.2, 60]"}},
         "mission 1: the gate Level/Gate is no walkable ground inside its volume"},
        {"alarm guards awake from the start",
         {{kAlarm, "        - name: AlarmGuards\n          active: false\n",
           "        - name: AlarmGuards\n"}},
         "mission 1: the guards the security camera Level/CameraSight wakes (Level/AlarmGuards) "
         "are awake before the alarm"},
        {"a camera that wakes nothing",
         {{kAlarm, ", spawnAI: ../AlarmGuards", ""}},
         "mission 1: CameraEye on Level/CameraSight needs spawnAI"},
        {"a mission without a plan",
         {{kAlarm, alarmPlan.c_str(), ""}},
         "mission 1: the mission has no MissionPlan with steps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called by hand to give each case a fresh copy, so faults do not pile up from case to
        // case. The framework's own TearDown still removes the last copy.
        TearDown();
        SetUp();
        for (const Edit& e : c.edits) edit(e.file, e.from, e.to);
        const std::string all = joined(check().faults);
        // The expected fault has to be among the reports. Unlike in the test above, others may
        // stand beside it, since one edit can break more than one rule.
        EXPECT_NE(all.find(c.fault), std::string::npos) << "expected: " << c.fault << "\ngot:\n"
                                                        << all;
    }
}

// The shipped career: clean, every tool bought in the mission that first needs it, and each
// countdown well over the route.
TEST(CheckMissionsShipped, TheTenMissionsPassAndTheCareerAffordsEveryTool) {
    // Runs on the shipped content directory itself, not on a scratch copy.
    MissionCheckResult r = checkMissions(defaultContentDir());
    ASSERT_TRUE(r.built);
    EXPECT_EQ(joined(r.faults), "");
    ASSERT_EQ(r.career.size(), 10u);
    std::vector<std::pair<int, int>> bought;  // (mission, tool)
    for (const auto& row : r.career) {
        // Purchases are gathered in career order. Comparing the whole list shows that tools 0 to 3
        // are each bought once, in the listed mission, and that nothing else is bought.
        for (int t : row.toolsBought) bought.emplace_back(row.mission, t);
        // The same factor 1.5 as in the countdown fault: a countdown of 120 s allows a route of at
        // most 80 s.
        EXPECT_LE(row.routeSeconds * 1.5f, row.countdown) << row.name;
    }
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {2, 2}, {6, 1}, {9, 3}};
    EXPECT_EQ(bought, expected);
}

}  // namespace
}  // namespace heist
