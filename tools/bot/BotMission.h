#pragma once
// BotMission: one mission played by the bot from the start of the game, the way a player
// plays it - the splash (the privacy consent on a first run), the main menu's Play and the
// mission's button, the loading screen, the cut-scene's skip button and the objective's start
// button, then the mission's plan - until the result screen shows. The game runs headless on
// the given data directory at fixed frames; nothing but the controls touches it, so a
// recording of the run plays back to the same states.
#include <functional>
#include <string>
#include <vector>

#include "mission/MissionPlan.h"

namespace heist {

class Engine;
class SceneObject;

struct BotResult {
    int mission = 0;
    std::string name;     ///< the mission's object name ("Night Shift")
    bool played = false;  ///< the mission started (false: the game or the menu failed)
    bool won = false;
    std::string why;  ///< a loss: "time up", "killed", "seen by a camera", or what stopped the bot
    float countdown = 0;  ///< seconds the mission allows
    float timeUsed = 0;   ///< game seconds from the countdown's start to the result
    int seen = 0;         ///< times a guard took notice or a camera or sight volume had him in view
    int earned = 0;       ///< coins in (the reward, sales)
    int spent = 0;        ///< coins out (tools)
    int balance = 0;      ///< coins at the end
    double gameSeconds = 0;  ///< simulated, the front end included
    double wallSeconds = 0;
    double startWall = 0;  ///< of wallSeconds: the game's start (its first scene built)
    double thinkWall = 0;  ///< of wallSeconds: the bot's own thinking
    double playGame = 0;   ///< game seconds of the mission's play (objective closed to result)
    double playWall = 0;   ///< wall seconds of the same frames, the bot's thinking included
    std::string replay;    ///< where the run was recorded, if it was
};

struct BotMissionOptions {
    int mission = 0;
    unsigned long long seed = 0;
    bool seeded = false;     ///< false: the game's default seed
    std::string dataDir;     ///< the save the run plays on (required)
    std::string contentDir;  ///< empty: the installed content
    std::string recordTo;    ///< a replay file to write, or empty
    double fps = 60;
    bool verbose = false;  ///< log each step (else the game's log is silent)
    /// The steps to play. Unset: the mission's own plan.
    std::function<std::vector<PlanStep>(Engine&, SceneObject& mission)> plan;
    /// Runs once when the mission's play begins (tests use it to change the mission).
    std::function<void(Engine&, SceneObject& mission)> onPlay;
};

/// Plays the mission; the save in `dataDir` carries its result, coins and purchases.
BotResult playMission(const BotMissionOptions& options);

/// The mission's own plan (its MissionPlan), as steps; empty when it has none.
std::vector<PlanStep> missionPlan(Engine& engine, SceneObject& mission);

}  // namespace heist
