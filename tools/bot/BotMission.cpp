#include "tools/bot/BotMission.h"

#include <chrono>
#include <cmath>

#include "app/Game.h"
#include "app/ReplayCommand.h"
#include "interactions/CarEyeSight.h"
#include "interactions/ShopZones.h"
#include "interactions/StoreInventory.h"
#include "mission/GameplayScript_Handler.h"
#include "mission/LevelModel_Handler.h"
#include "mission/MissionPlan.h"
#include "mission/TimerScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/playerkit/PlayerController.h"
#include "progress/SavedKeys.h"
#include "tools/bot/BotActor.h"
#include "tools/bot/BotControls.h"
#include "tools/bot/BotScreen.h"

namespace heist {

namespace {

// The front end's buttons, as the menus lay them out.
constexpr const char* kAcceptPolicy = "Canvas/SafeArea/PolicyPanel/Accept";
constexpr const char* kPlay = "Canvas/SafeArea/MainMenu/Play";
constexpr const char* kMissionButtons = "Canvas/SafeArea/LevelSelection/Missions/Mission";
constexpr int kGameplayScene = 2;
/// The ad overlay's full-screen layer (platform/adsdk/AdPresenter.h).
constexpr const char* kAdScreen = "Ad Screen";
/// A mission the bot has not finished this long after its countdown ran out is given up.
constexpr double kOvertime = 30;
/// Seconds between two taps on the same screen (a player's hand, and the screen's time to react).
constexpr double kTapPause = 0.3;
/// Seconds a mission's load may take before its button is pressed again.
constexpr double kLoadWait = 4;

/// Whoever or whatever failed the mission, as the screen and the level show it.
std::string lossReason(Engine& engine, const TimerScript* timer, const PlayerController* pc) {
    if (pc && pc->dead) return "killed";
    if (timer && timer->time <= 0) return "time up";
    for (SceneObject* root : engine.sceneRoots())
        for (CarEyeSight* s : root->getComponentsInChildren<CarEyeSight>(true))
            if (botscreen::showing(s->failPanel.get()))
                return "seen by a camera (" + s->object().name() + ")";
    return "failed";
}

/// A full-screen ad over the game (the ad overlay's own object), or null.
SceneObject* fullScreenAd(Engine& engine) {
    for (SceneObject* root : engine.persistentRoots())
        if (root->name() == kAdScreen && root->activeInHierarchy())
            for (const auto& child : root->children())
                if (child->activeInHierarchy() && !child->destroyed()) return child.get();
    return nullptr;
}

}  // namespace

std::vector<PlanStep> missionPlan(Engine& engine, SceneObject& mission) {
    const MissionPlan* plan = mission.getComponent<MissionPlan>();
    if (!plan) return {};
    std::vector<PlanStep> out = plan->steps;
    // Coins short of a tool the plan buys: the loot held goes to this mission's pawn shop
    // first, when its black market is open.
    const auto* model = mission.getComponent<LevelModel_Handler>();
    SceneObject* market = model ? model->blackMarket.get() : nullptr;
    auto* pawn = market ? market->getComponentInChildren<PawnShopEnterExit>(true) : nullptr;
    SettingsStore& save = engine.settings();
    const bool marketOpen =
        pawn && save.getInt(keys::SelectedLevel, 0) >= model->blackMarketFromMission;
    int coins = save.getInt(keys::TotalCoinsEarned, 0), held = 0;
    for (int i = 0; i < StoreInventory::kLootKinds; ++i)
        held += save.getInt("Item" + std::to_string(i), 0) *
                StoreInventory::items_Price[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (out[k].kind == PlanStepKind::Sell) {
            coins += held;
            held = 0;
        }
        if (out[k].kind != PlanStepKind::Buy || out[k].tool < 0 || out[k].tool > 3) continue;
        if (save.getInt("Tool" + std::to_string(out[k].tool), 0) == 1) continue;
        const int price = StoreInventory::toolPrices[static_cast<std::size_t>(out[k].tool)];
        if (coins < price && held > 0 && marketOpen) {
            PlanStep sell;
            sell.kind = PlanStepKind::Sell;
            sell.at = Ref<SceneObject>(&pawn->object());
            out.insert(out.begin() + static_cast<long>(k), sell);
            ++k;
            coins += held;
            held = 0;
        }
        coins -= price;
    }
    return out;
}

BotResult playMission(const BotMissionOptions& o) {
    BotResult r;
    r.mission = o.mission;
    GameOptions g;
    g.contentDir = o.contentDir;
    g.dataDir = o.dataDir;
    g.scene = "0";
    g.seed = o.seed;
    g.seeded = o.seeded;
    const std::string content = o.contentDir.empty() ? defaultContentDir() : o.contentDir;
    if (!o.recordTo.empty())
        armReplayRecording(g, o.dataDir, content, o.seeded ? o.seed : kDefaultSeed);
    std::string error;
    const auto wallStart = std::chrono::steady_clock::now();
    std::unique_ptr<Engine> engine = createGame(g, error);
    if (!engine) {
        r.why = "the game did not start: " + error;
        return r;
    }
    Engine& e = *engine;
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double>(Clock::now() - t).count();
    };
    r.startWall = since(wallStart);
    // The same seed plays the same game: the ad work keeps step with the frames.
    settleBackgroundWork(e);
    BotControls controls;
    BotActor actor(e, controls);
    actor.verbose = o.verbose;
    const double dt = 1.0 / (o.fps > 0 ? o.fps : 60);

    enum class Phase { FrontEnd, Intro, Play, Result };
    Phase phase = Phase::FrontEnd;
    double lastTap = -1;
    double frontEndLimit = 60;  // seconds of run time for the menus
    Ref<SceneObject> missionObj;
    Ref<TimerScript> timer;
    int lastCoins = 0;
    bool coinsKnown = false;
    const BotZone* inZone = nullptr;
    double runTime = 0;
    int missionTaps = 0;
    double thinkThisFrame = 0;
    bool objectiveShown = false;  // play begins once the objective is read and closed

    auto tapIfShown = [&](const std::string& path) {
        // A screen is looked at before it is pressed: nothing in the first moments of a scene.
        if (runTime - lastTap < kTapPause || e.time().realSinceSceneLoad < kTapPause) return false;
        if (!botscreen::showing(e, path)) return false;  // before laying the screen out
        auto at = botscreen::tapPoint(e, path);
        if (!at) return false;
        controls.tap(*at);
        lastTap = runTime;
        return true;
    };

    for (long long frame = 0;; ++frame) {
        runTime = static_cast<double>(frame) * dt;
        if (e.quitRequested()) {
            r.why = "the game quit";
            break;
        }
        // An ad over the screen: closed as soon as it offers its close button.
        if (SceneObject* ad = fullScreenAd(e)) {
            BotBody::stop(controls);
            if (SceneObject* close = ad->find("Close")) tapIfShown(close->path());
            controls.apply(e);
            e.step(dt);
            continue;
        }
        if (phase == Phase::FrontEnd) {
            if (e.activeSceneIndex() == kGameplayScene) {
                phase = Phase::Intro;
            } else if (runTime > frontEndLimit) {
                r.why = "the menus did not lead to mission " + std::to_string(o.mission);
                break;
            } else {
                const std::string mission = kMissionButtons + std::to_string(o.mission);
                if (botscreen::showing(e, mission)) {
                    // The mission loads for a while after its button is pressed; a locked
                    // mission's button shows its lock and does nothing.
                    if (runTime - lastTap > kLoadWait || missionTaps == 0) {
                        if (missionTaps >= 3) {
                            SceneObject* lock = e.findByPath(mission + "/Lock");
                            r.why = "mission " + std::to_string(o.mission) +
                                    (lock && lock->activeSelf() ? " is locked" : " does not start");
                            break;
                        }
                        if (tapIfShown(mission)) ++missionTaps;
                    }
                } else if (!tapIfShown(kAcceptPolicy)) {
                    tapIfShown(kPlay);
                }
            }
        }
        GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get();
        if (phase == Phase::Intro && gsh) {
            if (!missionObj) {
                const int sel = gsh->selectedLevel;
                // The controller has picked the mission once its object is switched on.
                if (sel >= 0 && static_cast<std::size_t>(sel) < gsh->Levels.size() &&
                    botscreen::showing(gsh->Levels[static_cast<std::size_t>(sel)].get()))
                    missionObj = gsh->Levels[static_cast<std::size_t>(sel)];
                if (SceneObject* m = missionObj.get()) {
                    r.name = m->name();
                    if (auto* model = m->getComponent<LevelModel_Handler>()) {
                        r.countdown = model->timeAloted;
                        timer = model->timerScript;
                    }
                    actor.setPlan(o.plan ? o.plan(e, *m) : missionPlan(e, *m));
                    if (actor.plan().empty()) {
                        r.why = "mission " + std::to_string(o.mission) + " has no plan";
                        break;
                    }
                    r.played = true;
                }
            }
            // The cut-scene's skip button, then the objective's start button.
            SceneObject* dialog = gsh->objDialoug.get();
            SceneObject* skip = gsh->skipCutScene.get();
            if (botscreen::showing(skip)) {
                tapIfShown(skip->path());
            } else if (botscreen::showing(dialog)) {
                objectiveShown = true;
                if (SceneObject* start = dialog->find("StartButton")) tapIfShown(start->path());
            } else if (missionObj && objectiveShown) {
                phase = Phase::Play;
                if (o.onPlay) o.onPlay(e, *missionObj);
            }
        }
        if (phase == Phase::Play || phase == Phase::Intro) {
            const int coins = e.settings().getInt(keys::TotalCoinsEarned, 0);
            if (coinsKnown && coins != lastCoins) {
                if (coins > lastCoins)
                    r.earned += coins - lastCoins;
                else
                    r.spent += lastCoins - coins;
            }
            lastCoins = coins;
            coinsKnown = true;
        }
        if (phase == Phase::Play && gsh) {
            const bool won = botscreen::showing(gsh->completeScreen.get());
            const bool lost = botscreen::showing(gsh->failedScreen.get());
            if (won || lost) {
                r.won = won;
                const TimerScript* t = timer.get();
                const float left = t ? t->time : 0;
                // The timer runs on through the delay before the result screen, unless it ran out.
                r.timeUsed =
                    r.countdown - left -
                    (left > 0 ? static_cast<float>(GameplayScript_Handler::kResultDelay) : 0);
                if (!won) r.why = lossReason(e, t, actor.body().player());
                break;
            }
            // Times seen: each walk into a camera's view or a sight volume, each guard's
            // engagement of the player.
            const BotZone* z = actor.map().zoneAt(actor.body().position());
            if (z && z != inZone) ++r.seen;
            inZone = z;
            r.seen += actor.guards().newEngagements();
            // A dialog over the play (the objective again, with its next part) is read and
            // closed before playing on.
            if (SceneObject* dialog = gsh->objDialoug.get(); botscreen::showing(dialog)) {
                BotBody::stop(controls);
                if (SceneObject* start = dialog->find("StartButton")) tapIfShown(start->path());
                controls.apply(e);
                e.step(dt);
                continue;
            }
            const auto thinkStart = Clock::now();
            const BotActor::State st = actor.tick();
            thinkThisFrame = since(thinkStart);
            r.thinkWall += thinkThisFrame;
            if (st == BotActor::State::Failed) {
                r.why = "the bot gave up: " + actor.failure();
                r.timeUsed = r.countdown - (timer ? timer->time : 0);
                break;
            }
            if (timer && timer->time <= 0 && e.time().gameTime > 0 &&
                e.time().sinceSceneLoad > r.countdown + kOvertime) {
                r.why = "no result " + std::to_string(int(kOvertime)) + " s after time up";
                break;
            }
        }
        const auto frameStart = Clock::now();
        const double gameBefore = e.time().gameTime;
        controls.apply(e);
        e.step(dt);
        if (phase == Phase::Play) {
            r.playGame += e.time().gameTime - gameBefore;
            r.playWall += since(frameStart) + thinkThisFrame;
        }
        thinkThisFrame = 0;
    }
    r.balance = e.settings().getInt(keys::TotalCoinsEarned, 0);
    r.gameSeconds = e.time().gameTime;
    r.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!o.recordTo.empty()) {
        finishReplayRecording(e, o.recordTo);
        r.replay = o.recordTo;
    }
    return r;
}

}  // namespace heist
