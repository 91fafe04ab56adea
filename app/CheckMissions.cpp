/*
 * Checks on paper that the missions of the gameplay scene can be won in order, and reports each
 * problem with the place in the content it comes from. The files are first read for load faults,
 * then the scene is built in an engine; faults in either stage end the check, so the mission rules
 * run on content that loaded. Checker then takes the missions by index with one shared career of
 * coins, tools and loot, so what one mission earns or spends decides what the next can afford.
 * Within a mission the static checks come before the plan is played, because they find the spawn
 * point and the reachable places the plan walks between. The result carries the faults and a
 * career row per checked mission, which the command prints.
 */
#include "app/CheckMissions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "app/ContentSources.h"
#include "app/Game.h"
#include "app/GameComponents.h"
#include "app/MissionFacts.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/BuildList.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/YamlReader.h"

#if defined(HEIST_HAS_MISSION) && defined(HEIST_HAS_INTERACTIONS) && defined(HEIST_HAS_NAV) && \
    defined(HEIST_HAS_FRONTEND) && defined(HEIST_HAS_PHYSICS) && defined(HEIST_HAS_PLAYERKIT)
// The checks need all six modules at once; without any one of them the stubs at the end take over
// and report that the check is not available.
#define HEIST_CHECK_MISSIONS 1
#include "frontend/MainMenu_Manager.h"
#include "frontend/ObjectSwitch.h"
#include "interactions/CameraEye.h"
#include "interactions/CarEnterExit.h"
#include "interactions/CarEyeSight.h"
#include "interactions/Doors.h"
#include "interactions/LootContainer.h"
#include "interactions/LootItem.h"
#include "interactions/PickupItems.h"
#include "interactions/ShopZones.h"
#include "interactions/StoreInventory.h"
#include "interactions/ToolGates.h"
#include "interactions/TriggerEvents.h"
#include "mission/GameplayScript_Handler.h"
#include "mission/LevelModel_Handler.h"
#include "mission/MissionPlan.h"
#include "mission/ObjectiveCounter.h"
#include "mission/TimerScript.h"
#include "platform/audio/SoundSource.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshService.h"
#include "platform/physics/BoxCollider.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/playerkit/UseTarget.h"
#include "platform/playerkit/WaypointRoute.h"
#include "platform/ui/KeyShortcut.h"
#include "platform/ui/UiButton.h"
#include "progress/StoreScriptHandler.h"
#endif

namespace heist {

#ifdef HEIST_CHECK_MISSIONS

namespace {

/// The countdown must cover the route this many times over.
constexpr float kRouteMargin = 1.5f;
/// The player's eye above the ground he stands on, world units.
constexpr float kEyeHeight = 1.6f;
/// How far (3D) a place may lie from the navigation mesh and still count as on it.
constexpr float kStandTolerance = 0.6f;
/// Longest chain of hooks followed through objective counters.
constexpr int kMaxHookDepth = 8;

// Fixed-point text for messages: fmt(12.34f) gives "12.3", and 0 decimals rounds to a whole
// number.
std::string fmt(float v, int decimals = 1) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    return s.str();
}

// Distance on the ground plane with height ignored: 3 along x, 4 along z and 10 up still gives 5.
float horizontal(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

// Sums the straight legs between neighbouring corners; a path of one corner or none has length 0.
float pathLength(const std::vector<Vec3>& corners) {
    float d = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) d += glm::length(corners[i] - corners[i - 1]);
    return d;
}

/// Every object of the tree under `root`, itself first, inactive ones included.
void collect(SceneObject& root, std::vector<SceneObject*>& out) {
    // The pointers are borrowed from the tree, so the list must not outlive the objects.
    out.push_back(&root);
    for (const auto& c : root.children()) collect(*c, out);
}

/// The scene's gameplay file: the scene called "gameplay", else build index 2.
std::string gameplaySceneName(const BuildList& list) {
    // With no scene called "gameplay" and fewer than three scenes, the name comes back empty.
    if (list.sceneIndex("gameplay") >= 0) return "gameplay";
    return list.sceneCount() > 2 ? list.sceneName(2) : std::string();
}

/// How a place is met: stood on, walked into (a trigger volume), or reached with the use
/// action from the ground in front of it.
enum class Approach { Stand, Volume, Use };

// What the player carries from one mission to the next. It is not reset between missions, so a
// purchase in mission 0 is still owned, and still paid for, in mission 1.
struct CareerState {
    int coins = 0;
    std::array<bool, kMissionTools> owned{};
    // Pieces held by loot kind. Unsold loot stays here and can be sold in a later mission.
    std::array<int, kMissionLootKinds> held{};
};

// Holds the engine and the result by reference, so both must outlive it. run() appends to
// missions_ and spends from the career without resetting them, so an instance is good for one run.
class Checker {
public:
    Checker(Engine& engine, std::string contentDir, std::string sceneFile, MissionCheckResult& out)
        : engine_(engine),
          sources_(std::move(contentDir)),
          scene_(std::move(sceneFile)),
          out_(out) {}

    void run();

private:
    // ---- Reporting ----
    void fault(const ContentSources::Where& w, const std::string& what) {
        // Mission numbers in messages count from 0, as the index does, while plan steps count from
        // 1.
        out_.faults.push_back(w.text() + ": mission " + std::to_string(index_) + ": " + what);
    }
    /// Where `o` was written; the mission object itself by its template, where designers edit it.
    ContentSources::Where where(const SceneObject& o) {
        return &o == root_ ? sources_.definition(scene_, o.path())
                           : sources_.object(scene_, o.path());
    }
    ContentSources::Where whereField(const SceneObject& o, const ScriptComponent& c,
                                     std::string_view field) {
        return sources_.field(scene_, o.path(), c.type().name, field);
    }
    // Narrows the place of the whole `steps` field down to item k. If the file has no such item,
    // because the field is not a sequence or is shorter, the place of the field itself is kept.
    ContentSources::Where whereStep(std::size_t k) {
        ContentSources::Where w = sources_.field(scene_, root_->path(), "MissionPlan", "steps");
        if (w.node && w.node->isSequence() && k < w.node->items.size()) {
            w.node = &w.node->items[k];
            w.line = w.node->line;
        }
        return w;
    }
    /// An object as a designer finds it: its path inside the mission, else its full path.
    std::string name(const SceneObject& o) const {
        if (&o == root_) return "the mission object";
        std::string full = o.path();
        // The closing slash keeps a neighbour with a longer name out: "M10/Door" does not start
        // with "M1/". For the mission "M1", the object "M1/Hall/Door" is shown as "Hall/Door".
        std::string prefix = root_->path() + "/";
        return full.starts_with(prefix) ? full.substr(prefix.size()) : full;
    }
    // `k` counts from 0 and the text from 1, so k = 2 reads "plan step 3". Needs plan_ to be set;
    // a step without a target simply leaves the name out.
    std::string stepName(std::size_t k) const {
        const PlanStep& s = plan_->steps[k];
        return "plan step " + std::to_string(k + 1) + " (" +
               std::string(MissionPlan::kindName(s.kind)) + (s.at ? " " + name(*s.at) : "") + ")";
    }
    /// The mission whose object holds `o`; -1 for objects outside every mission.
    int missionOf(const SceneObject& o) const {
        // Empty slots are passed over but still counted, so the answer is a real mission index. A
        // mission's own root counts as inside it.
        for (std::size_t i = 0; i < missions_.size(); ++i)
            if (missions_[i] && (&o == missions_[i] || o.isDescendantOf(*missions_[i])))
                return static_cast<int>(i);
        return -1;
    }

    // ---- The checks of one mission ----
    void checkMission();
    void checkModel();
    void checkReferences();
    void checkCameras();
    void checkPlaces();
    void playPlan();

    // ---- Navigation ----
    std::optional<Vec3> meshPoint(SceneObject& o, Approach a, std::string& why);
    /// Where the player stands to meet `o`, once per object and way of meeting it: a place off
    /// the mesh, or out of reach from the spawn point, is reported there (as `what`) and
    /// gives nothing.
    std::optional<Vec3> place(SceneObject& o, Approach a, const std::string& label);

    // ---- The plan on paper ----
    bool activeNow(const SceneObject& o) const;
    void runHooks(const std::vector<const EventHook*>& hooks, std::size_t step, int depth = 0);
    void runBinding(const EventHook::Binding& b, std::size_t step, int depth);

    Engine& engine_;
    ContentSources sources_;
    std::string scene_;
    MissionCheckResult& out_;
    // May be null. checkPlaces then reports it and leaves spawn_ empty, which keeps place() and
    // the plan's route from using the pointer.
    NavMeshService* nav_ = nullptr;
    GameplayScript_Handler* gsh_ = nullptr;
    // This and the reach below are fallbacks for a scene without a player walker or controller;
    // run() replaces them with the scene's own values.
    float walkSpeed_ = 4;
    float useDistance_ = 2.5f;
    // Position is the mission index, so an empty slot is kept as null instead of being dropped.
    std::vector<SceneObject*> missions_;
    std::vector<int> rewards_;
    std::array<int, kMissionTools> toolPrices_{};
    std::array<int, kMissionLootKinds> lootPrices_{};

    // The mission being checked.
    int index_ = 0;
    SceneObject* root_ = nullptr;
    LevelModel_Handler* model_ = nullptr;
    MissionPlan* plan_ = nullptr;
    std::vector<SceneObject*> objects_;
    // The mesh point found for the spawn point, not the object's own position. While it is empty,
    // no place of the mission can be judged reachable.
    std::optional<Vec3> spawn_;
    // Answers by object and way of meeting it. An entry without a value also stands for a failure
    // already reported, which is why a place is not reported twice.
    std::map<std::pair<const SceneObject*, Approach>, std::optional<Vec3>> places_;

    // The plan's run.
    CareerState career_;
    std::map<const SceneObject*, bool> shown_;  // objects the plan's hooks switched
    // Progress of the counters during the plan, kept beside the components so that the scene
    // itself is left unchanged.
    std::map<const ObjectiveCounter*, int> counted_;
    std::set<const SceneObject*> opened_;  // gate targets made usable
    std::set<const SceneObject*> gated_;   // gate targets whose gate the plan walks into
    bool won_ = false;
    // Index of the step that won first; a later win does not move it.
    std::optional<std::size_t> wonAt_;
    MissionCheckResult::Row row_;
};

// Gathers what the missions share (player values, rewards, prices), then checks the missions in
// index order. The order matters because the career's coins, tools and loot run through them.
void Checker::run() {
    gsh_ = GameplayScript_Handler::gsh.get();
    nav_ = engine_.service<NavMeshService>();
    // If several roots hold a walker or a controller, the last root searched decides.
    for (SceneObject* r : engine_.sceneRoots()) {
        if (auto* w = r->getComponentInChildren<PlayerWalker>(true)) walkSpeed_ = w->walkSpeed;
        if (auto* p = r->getComponentInChildren<PlayerController>(true))
            useDistance_ = p->useDistance;
    }
    // Without a ledger the list stays empty, and checkMission then reports a missing reward for
    // the missions it plays.
    if (StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get())
        rewards_ = ledger->rewardPerLevels;
    toolPrices_ = StoreInventory::toolPrices;
    lootPrices_ = StoreInventory::items_Price;
    for (const auto& l : gsh_->Levels) missions_.push_back(l.get());

    // A fresh save: the first-launch coins, no tools and no loot.
    career_.coins = MainMenu_Manager::kFirstLaunchCoins;
    for (std::size_t i = 0; i < missions_.size(); ++i) {
        index_ = static_cast<int>(i);
        root_ = missions_[i];
        if (!root_) {
            // The fault points at the controller's list, since there is no mission object to point
            // at. The slot pays no reward, and the missions after it keep their numbers.
            fault(sources_.field(scene_, gsh_->object().path(), "GameplayScript_Handler", "Levels"),
                  "the mission controller's Levels has no object at this index");
            continue;
        }
        checkMission();
    }
}

// Resets what belongs to one mission, runs the static checks, plays the plan and then pays the
// reward. The career is deliberately not part of the reset.
void Checker::checkMission() {
    model_ = root_->getComponent<LevelModel_Handler>();
    plan_ = root_->getComponent<MissionPlan>();
    objects_.clear();
    collect(*root_, objects_);
    places_.clear();
    spawn_.reset();
    row_ = MissionCheckResult::Row{};
    row_.mission = index_;
    row_.name = root_->name();
    row_.coinsAtStart = career_.coins;
    if (!model_) {
        // The checks below read the level model without testing it, so the mission ends here, with
        // no reward paid and no career row.
        fault(where(*root_), "the mission object carries no LevelModel_Handler");
        return;
    }
    row_.countdown = model_->timeAloted;
    checkModel();
    checkReferences();
    checkCameras();
    // Must come before playPlan: the route starts at the spawn_ found here, and the plan reuses
    // the places already tested.
    checkPlaces();
    playPlan();
    // The reward is paid even when the plan failed, so one broken plan does not make the later
    // missions look too expensive as well.
    if (static_cast<std::size_t>(index_) < rewards_.size())
        career_.coins += rewards_[static_cast<std::size_t>(index_)];
    else
        fault(where(*root_), "the ledger's rewardPerLevels has no reward for this mission");
    // Taken after the reward, so it equals the next mission's coinsAtStart.
    row_.coinsAtEnd = career_.coins;
    // Value of the unsold loot, including pieces from earlier missions: 2 pieces of a kind priced
    // 300 add 600.
    for (int k = 0; k < kMissionLootKinds; ++k)
        row_.lootHeldValue +=
            career_.held[static_cast<std::size_t>(k)] * lootPrices_[static_cast<std::size_t>(k)];
    out_.career.push_back(row_);
}

// The level model's own data and the rules that depend on the mission index.
void Checker::checkModel() {
    LevelModel_Handler& m = *model_;
    if (!m.timerScript)
        fault(whereField(*root_, m, "timerScript"), "no timerScript: the mission has no countdown");
    if (!m.spawnPoint) fault(whereField(*root_, m, "spawnPoint"), "no spawnPoint");
    const std::size_t rules = std::min(m.toolRecheckMissions.size(), m.toolRecheckTools.size());
    for (std::size_t i = 0; i < rules; ++i)
        if (m.toolRecheckMissions[i] == index_ && m.secondaryObjectives.size() < 2)
            fault(whereField(*root_, m, "secondaryObjectives"),
                  "the tool re-check shows secondary line 1 in this mission, but there is none");
    if (index_ >= m.blackMarketFromMission) {
        SceneObject* market = m.blackMarket.get();
        if (!market) {
            fault(whereField(*root_, m, "blackMarket"),
                  "no blackMarket: the pawn shop opens from mission " +
                      std::to_string(m.blackMarketFromMission) + " on");
        } else {
            if (!market->getComponentInChildren<PawnShopEnterExit>(true))
                fault(where(*market), "the black market " + name(*market) +
                                          " holds no pawn-shop zone (PawnShopEnterExit)");
            // The marker kit is optional in a build; where it exists the rule needs one.
            if (const TypeInfo* marker = TypeRegistry::global().find("HudMarker")) {
                // The marker is looked up by its registered name, so its header is not needed
                // here. The list includes the market object itself, so a marker on its root counts
                // too.
                std::vector<SceneObject*> under;
                collect(*market, under);
                bool found = false;
                for (SceneObject* o : under) found = found || o->getComponent(marker->name);
                if (!found)
                    fault(where(*market), "the black market " + name(*market) +
                                              " carries no HudMarker for the level model to "
                                              "switch off");
            }
        }
    }
    if (m.containsCutScene) {
        // Written as a negated comparison so that a length that is not a number is reported along
        // with zero and negative ones.
        if (!(m.cutSceneDuration > 0))
            fault(whereField(*root_, m, "cutSceneDuration"),
                  "containsCutScene with a cut-scene of no length");
        // The scene's one skip button must reach this mission, or a skip opens no objective.
        bool reached = false;
        // Searches the hooks of the skip button's components for a binding that targets this
        // mission object and calls the handler. Without a skip button nothing is found, and that
        // is reported the same way.
        if (SceneObject* skip = gsh_->skipCutScene.get())
            for (const auto& c : skip->components())
                for (const auto& [hookName, hook] : hooksOf(*c))
                    for (const auto& b : hook->bindings())
                        reached =
                            reached || (b.target.get() == root_ && b.op == "skipCutSceneHandler");
        if (!reached)
            fault(whereField(*root_, m, "containsCutScene"),
                  "the cut-scene's skip button does not call this mission's skipCutSceneHandler");
    }
}

// Hook targets, and the objects each interaction needs to be set.
void Checker::checkReferences() {
    // One message shape for the required references. The caller turns the reference into a bool,
    // so fields of different types can share the helper.
    auto need = [this](const SceneObject& o, const ScriptComponent& c, const char* field,
                       bool set) {
        if (!set)
            fault(whereField(o, c, field), c.type().name + " on " + name(o) + " needs " + field);
    };
    for (SceneObject* o : objects_) {
        for (const auto& cp : o->components()) {
            const ScriptComponent& c = *cp;
            for (const auto& [hookName, hook] : hooksOf(c)) {
                for (const auto& b : hook->bindings()) {
                    SceneObject* t = b.target.get();
                    // A binding either calls an operation or, with `op` empty, names a field; the
                    // message shows whichever it has.
                    const std::string call = b.component + "." + (b.op.empty() ? b.field : b.op);
                    if (!t) {
                        fault(whereField(*o, c, hookName),
                              std::string(hookName) + " of " + c.type().name + " on " + name(*o) +
                                  " calls " + call + " on an object that does not exist");
                        // The remaining tests look at the target, so a binding without one ends
                        // here with a single fault.
                        continue;
                    }
                    if (!t->getComponent(b.component))
                        fault(whereField(*o, c, hookName),
                              std::string(hookName) + " of " + c.type().name + " on " + name(*o) +
                                  " calls " + call + " on " + name(*t) + ", which has no " +
                                  b.component);
                    // A target outside the missions gives -1 and is allowed, so hooks may reach
                    // shared scene objects. What is refused is an object of another mission.
                    int other = missionOf(*t);
                    if (other >= 0 && other != index_)
                        fault(whereField(*o, c, hookName),
                              std::string(hookName) + " of " + c.type().name + " on " + name(*o) +
                                  " calls " + call + " on " + t->path() +
                                  ", which belongs to mission " + std::to_string(other));
                }
            }
            // The first cast that fits ends the chain. A component type derived from one tested
            // here must be placed before its base, or the base's rules would be applied to it.
            if (auto* g = dynamic_cast<const ToolGate*>(&c)) {
                need(*o, c, "door", bool(g->door));
                need(*o, c, "activeToolGuide", bool(g->activeToolGuide));
            } else if (auto* e = dynamic_cast<const CameraEye*>(&c)) {
                need(*o, c, "activeRedSight", bool(e->activeRedSight));
                need(*o, c, "DisableGreenSight", bool(e->DisableGreenSight));
                need(*o, c, "spawnAI", bool(e->spawnAI));
                if (!o->getComponent<SoundSource>())
                    fault(where(*o),
                          "the security camera " + name(*o) + " has no SoundSource for its alarm");
            } else if (auto* s = dynamic_cast<const CarEyeSight*>(&c)) {
                // A sight with isCollision set is not asked for a fail panel.
                if (!s->isCollision) need(*o, c, "failPanel", bool(s->failPanel));
            } else if (auto* t = dynamic_cast<const TriggerEvents*>(&c)) {
                if (t->isCarCheckPoint) {
                    need(*o, c, "carExit", bool(t->carExit));
                    need(*o, c, "CarCamera", bool(t->CarCamera));
                }
            } else if (auto* ce = dynamic_cast<const CarEnterExit*>(&c)) {
                need(*o, c, "carEnter", bool(ce->carEnter));
                need(*o, c, "carExit", bool(ce->carExit));
                need(*o, c, "car", bool(ce->car));
                need(*o, c, "driver", bool(ce->driver));
                need(*o, c, "arrow", bool(ce->arrow));
                need(*o, c, "spawnPlayer", bool(ce->spawnPlayer));
            } else if (auto* p = dynamic_cast<const PawnShopEnterExit*>(&c)) {
                need(*o, c, "activePanel", bool(p->activePanel));
                need(*o, c, "activeButtons", bool(p->activeButtons));
                need(*o, c, "offNavigate", bool(p->offNavigate));
            } else if (auto* w = dynamic_cast<const WeaponStoreEnterExit*>(&c)) {
                need(*o, c, "activePanel", bool(w->activePanel));
                need(*o, c, "activeButtons", bool(w->activeButtons));
            } else if (auto* sp = dynamic_cast<const SwitchToPlayerKit*>(&c)) {
                need(*o, c, "spawnPoint", bool(sp->spawnPoint));
            }
        }
    }
}

// Every security camera must have guards to wake, asleep until the alarm.
void Checker::checkCameras() {
    for (SceneObject* o : objects_) {
        auto* eye = o->getComponent<CameraEye>();
        // A camera with no spawnAI was already reported by checkReferences, so it is passed over
        // here.
        if (!eye || !eye->spawnAI) continue;
        SceneObject& guards = *eye->spawnAI;
        std::vector<SceneObject*> under;
        collect(guards, under);
        // Counts the objects with an AI, the holder itself included. Whether they sleep is judged
        // by the holder's own switch, not by its state in the tree, because the mission above it
        // may be inactive at this point.
        int count = 0;
        for (SceneObject* g : under) count += g->getComponent("AI") ? 1 : 0;
        if (count == 0)
            fault(whereField(*o, *eye, "spawnAI"),
                  "the security camera " + name(*o) + " wakes " + name(guards) +
                      ", which holds no guard (no object with an AI)");
        else if (guards.activeSelf())
            fault(where(guards), "the guards the security camera " + name(*o) + " wakes (" +
                                     name(guards) + ") are awake before the alarm");
    }
}

// Finds the mesh point where the player would stand to meet `o`. On failure it returns nothing and
// fills `why` with words that complete "<the place> is ...". nav_ must be set, which the callers
// make sure of through spawn_.
std::optional<Vec3> Checker::meshPoint(SceneObject& o, Approach a, std::string& why) {
    Vec3 out;
    const Vec3 p = o.position();
    if (a == Approach::Volume) {
        for (BoxCollider* box : o.getComponents<BoxCollider>()) {
            // The first trigger box decides: both outcomes below leave the method, so further
            // trigger boxes on the object are not tried. Solid boxes do not count as a volume.
            if (!box->isTrigger()) continue;
            const Vec3 half = box->size() * 0.5f;
            const Vec3 c = box->center();
            // The search starts from the middle of the box's floor, since the centre of a tall box
            // can lie well above the ground.
            const Vec3 bottom = o.transformPoint(c - Vec3(0, half.y, 0));
            // The search reaches as far as the box is high, but at least 1.5: a box 4 high
            // searches 4, one 1 high searches 1.5.
            if (nav_->samplePosition(bottom, std::max(1.5f, half.y * 2), out)) {
                // The nearest mesh point may lie outside the box, so it is tested in the object's
                // local space, where the box is not rotated. With a half width of 2, a point 1.5
                // from the centre passes and one at 2.5 fails. The point may lie below the floor,
                // but not above the top.
                Vec3 local = o.inverseTransformPoint(out);
                if (std::abs(local.x - c.x) <= half.x && std::abs(local.z - c.z) <= half.z &&
                    local.y <= c.y + half.y)
                    return out;
            }
            why = "no walkable ground inside its volume";
            return std::nullopt;
        }
        a = Approach::Stand;  // a place without a volume is stood on
    }
    if (a == Approach::Stand) {
        // The mesh may be up to 1.5 away, but the sideways shift is held to kStandTolerance.
        // Ground 1.2 straight below passes; ground 0.8 to the side does not.
        if (nav_->samplePosition(p, 1.5f, out) && horizontal(out, p) <= kStandTolerance) return out;
        why = "not on the navigation mesh (no walkable ground within " + fmt(kStandTolerance) +
              " m of it)";
        return std::nullopt;
    }
    // Used from in front: some walkable point whose eye is within the use action's reach.
    if (nav_->samplePosition(p, useDistance_ + kEyeHeight, out) &&
        glm::length(out + Vec3(0, kEyeHeight, 0) - p) <= useDistance_)
        return out;
    // Eye height uses up part of the reach. With the default 2.5, an object lying at ground level
    // can be about 1.9 away sideways, from the root of 2.5 x 2.5 - 1.6 x 1.6.
    why = "out of reach of the use action from the navigation mesh (" + fmt(useDistance_) +
          " m from the eye)";
    return std::nullopt;
}

std::optional<Vec3> Checker::place(SceneObject& o, Approach a, const std::string& label) {
    // The entry is made before any test, so a failure leaves an empty one behind and the next call
    // for the same pair returns it without a second report. Without a spawn point the answer is
    // empty and nothing is reported.
    auto [it, fresh] = places_.try_emplace({&o, a});
    if (!fresh || !spawn_) return it->second;
    std::string why;
    std::optional<Vec3> p = meshPoint(o, a, why);
    if (!p) {
        fault(where(o), label + " is " + why);
        return std::nullopt;
    }
    std::vector<Vec3> corners;
    NavPathStatus s = nav_->findPath(*spawn_, *p, corners);
    // A complete status is not enough by itself: the last corner must also lie within 0.5 of the
    // place asked for.
    if (s != NavPathStatus::Complete || corners.empty() ||
        glm::length(corners.back() - *p) > 0.5f) {
        fault(where(o), label + " cannot be reached on foot from the spawn point");
        return std::nullopt;
    }
    // Stored after both tests have passed, so a value in the cache means on the mesh and reachable
    // from the spawn point.
    it->second = p;
    return p;
}

// Spawn point, gates, loot, delivery points and guards on the mesh, reachable from the spawn.
void Checker::checkPlaces() {
    // One fault stands for the whole mission here. With spawn_ left empty, place() stays quiet and
    // the plan adds no route faults that merely follow from the missing mesh.
    if (!nav_ || !nav_->hasNavMesh()) {
        fault(where(*root_), "the scene has no navigation mesh to check the mission's places on");
        return;
    }
    if (SceneObject* sp = model_->spawnPoint.get()) {
        std::string why;
        // Uses meshPoint directly, because place() measures reachability from spawn_, which is
        // only being found here.
        spawn_ = meshPoint(*sp, Approach::Stand, why);
        if (!spawn_) fault(where(*sp), "the spawn point is " + why);
    }
    // An unset spawn point was reported by checkModel. Without a start, nothing can be called
    // reachable or not.
    if (!spawn_) return;
    for (SceneObject* o : objects_) {
        if (o->getComponent<ToolGate>()) place(*o, Approach::Volume, "the gate " + name(*o));
        if (o->getComponent<LootItem>() || o->getComponent<PickupItems>())
            place(*o, Approach::Use, "the loot item " + name(*o));
        // An object that is both a loot item and a container shares one Use entry in places_, so
        // it is reported once, under the first label.
        if (o->getComponent<LootContainer>())
            place(*o, Approach::Use, "the loot container " + name(*o));
        for (TriggerEvents* t : o->getComponents<TriggerEvents>())
            if (t->isCarCheckPoint) place(*o, Approach::Volume, "the delivery point " + name(*o));
        // Guards without a NavAgent are not asked to stand on the mesh. For the others the path
        // from the player's spawn point must exist as well, as place() demands.
        if (o->getComponent("AI") && o->getComponent<NavAgent>())
            place(*o, Approach::Stand, "the guard " + name(*o));
        if (auto* route = o->getComponent<WaypointRoute>()) {
            // An empty list means the route's children, as the route itself reads it once it
            // runs (it has not: the mission is inactive).
            std::vector<SceneObject*> points;
            for (const auto& w : route->waypoints) points.push_back(w.get());
            if (route->waypoints.empty())
                for (const auto& c : o->children()) points.push_back(c.get());
            for (std::size_t w = 0; w < points.size(); ++w) {
                // Waypoints are numbered from 1 in messages, like plan steps.
                const std::string nth = "waypoint " + std::to_string(w + 1) + " of " + name(*o);
                if (points[w])
                    place(*points[w], Approach::Stand, nth + " (" + name(*points[w]) + ")");
                else
                    fault(whereField(*o, *route, "waypoints"), nth + " is unset");
            }
        }
    }
}

// Tells whether `o` would be switched on at this moment of the plan. Walks up from `o` and stops
// at the mission root, which counts as on; a single level that is off makes the answer false. A
// door shown by a hook is therefore still inactive under a hidden group.
bool Checker::activeNow(const SceneObject& o) const {
    for (const SceneObject* p = &o; p; p = p->parent()) {
        if (p == root_) return true;  // the mission being played is active
        auto it = shown_.find(p);
        // What a hook did during the plan wins over the switch the object was built with.
        if (!(it != shown_.end() ? it->second : p->activeSelf())) return false;
    }
    return true;
}

// Plays the bindings of the hooks in order. `step` is carried along so that a win or a failure can
// be pinned to the plan step that caused it. Depth grows when a counter fires its own hook; depths
// 0 to 8 are played, and a longer chain is cut off without a fault.
void Checker::runHooks(const std::vector<const EventHook*>& hooks, std::size_t step, int depth) {
    if (depth > kMaxHookDepth) return;
    for (const EventHook* h : hooks)
        for (const auto& b : h->bindings()) runBinding(b, step, depth);
}

// Applies what one binding does to the paper state: loot, coins, shown objects, counters and the
// win. The scene's components are read but not called. An operation that is not listed here
// changes nothing, so a new one that pays or wins has to be added for the plan to notice it.
void Checker::runBinding(const EventHook::Binding& b, std::size_t step, int depth) {
    SceneObject* t = b.target.get();
    if (!t) return;
    const std::string& op = b.op;
    auto& held = career_.held;
    if (op == "CollectItems" &&
        (b.component == "InventoryLink" || b.component == "StoreInventory")) {
        int kind = b.arg.asInt();
        // A kind outside the loot table is ignored instead of being counted.
        if (kind >= 0 && kind < kMissionLootKinds) ++held[static_cast<std::size_t>(kind)];
    } else if (op == "AddCar") {
        // The car counts in the one mission the level model names as carMission, and enters the
        // loot as its carLootKind. An unset storeInventory is reported, but the car is still
        // counted, so the career after it is not distorted.
        if (auto* m = t->getComponent<LevelModel_Handler>(); m && index_ == m->carMission) {
            if (!m->storeInventory)
                fault(whereField(*t, *m, "storeInventory"),
                      "the car is delivered through AddCar, but the level model has no "
                      "storeInventory");
            if (m->carLootKind >= 0 && m->carLootKind < kMissionLootKinds)
                ++held[static_cast<std::size_t>(m->carLootKind)];
        }
    } else if (op == "AddCoin") {
        career_.coins += b.arg.asInt();
    } else if (op == "AddMoney50") {
        // This amount and the two below are written out here, not read from a component, so they
        // have to be changed by hand together with the operations they stand for.
        career_.coins += 50;
    } else if (op == "AddMoney100") {
        career_.coins += 100;
    } else if (op == "Reward_2x") {
        career_.coins += 250;
    } else if (op == "levelFail_CompleteStatusEvent") {
        // The argument is true for a win. A failure is reported against the current step but does
        // not take back an earlier win or stop the plan.
        if (b.arg.asBool()) {
            if (!won_) wonAt_ = step;
            won_ = true;
        } else {
            fault(whereStep(step), stepName(step) + " reports the mission as failed");
        }
    } else if (op == "SaveCarInInventory") {
        // Storing the car wins the mission too, with no argument to look at.
        if (!won_) wonAt_ = step;
        won_ = true;
    } else if (b.component == "ObjectSwitch" && (op == "Show" || op == "Hide")) {
        if (auto* sw = t->getComponent<ObjectSwitch>()) {
            // A switch with no target acts on the object that carries it.
            SceneObject* what = sw->target ? sw->target.get() : t;
            shown_[what] = op == "Show";
        }
    } else if (b.component == "ObjectiveCounter" && op == "Add") {
        if (auto* c = t->getComponent<ObjectiveCounter>()) {
            // A new counter starts at 0 and stops at `required`, so its hook fires once. With
            // required = 3, the first two calls just count, the third fires, and a fourth does
            // nothing.
            int& n = counted_[c];
            if (n < c->required && ++n == c->required) runHooks({&c->onReached}, step, depth + 1);
        }
    }
}

// The plan, step by step, on the career's coins, tools and loot.
void Checker::playPlan() {
    // These belong to one mission and start empty. career_ is left alone, because the plan has to
    // live with what the earlier missions left.
    shown_.clear();
    counted_.clear();
    opened_.clear();
    gated_.clear();
    won_ = false;
    wonAt_.reset();
    if (!plan_ || plan_->steps.empty()) {
        fault(where(*root_),
              "the mission has no MissionPlan with steps: nothing shows it can be won");
        // Leaves before the countdown and gate checks, which need steps. checkMission still pays
        // the reward and adds the row, with a route of 0.
        return;
    }
    // Mission start: the objective hook, the black market from its mission on.
    runHooks({&model_->ShowObjective}, 0);
    if (index_ >= model_->blackMarketFromMission && model_->blackMarket)
        shown_[model_->blackMarket.get()] = true;

    // Where the player stands between steps. It moves on when a step's place was found, so after a
    // failed step the next leg is measured from the last good place.
    std::optional<Vec3> from = spawn_;
    float meters = 0, ownSeconds = 0;
    std::vector<Vec3> corners;
    const auto& steps = plan_->steps;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const PlanStep& s = steps[k];
        // Added before the target is looked at, so a step skipped below as faulty still counts
        // toward the route's time.
        ownSeconds += s.ownSeconds();
        SceneObject* at = s.at.get();
        if (!at) {
            fault(whereStep(k), stepName(k) + " names no object");
            continue;
        }
        const int other = missionOf(*at);
        // Shared places outside the missions give -1 and pass. A step in another mission is
        // skipped whole: no walk, no purchase, no hooks.
        if (other >= 0 && other != index_) {
            fault(whereStep(k), stepName(k) + " happens in mission " + std::to_string(other));
            continue;
        }
        // What is not there does nothing: its hooks stay quiet.
        const bool live = activeNow(*at);
        // An inactive target is reported, but the step goes on: the walk, purchases and sales
        // still count, and just the hooks are held back.
        if (!live)
            fault(whereStep(k), stepName(k) + ": " + name(*at) +
                                    " is not active when the plan gets there (nothing before "
                                    "it shows it)");
        // Getting there.
        const Approach approach =
            s.kind == PlanStepKind::Use                                         ? Approach::Use
            : s.kind == PlanStepKind::Reach && !at->getComponent<BoxCollider>() ? Approach::Stand
                                                                                : Approach::Volume;
        // A Use target is met from in front, a Reach target without a box is stood on, and the
        // rest are walked into. For places checkPlaces has already tested, the answer comes from
        // the cache, so a failure reported there is not repeated.
        std::optional<Vec3> p = place(*at, approach, name(*at) + " (" + stepName(k) + ")");
        if (p && from) {
            // place() proved the way from the spawn point; this leg starts from the step before
            // and gives the distance that is added to the route.
            NavPathStatus st = nav_->findPath(*from, *p, corners);
            if (st != NavPathStatus::Complete || corners.empty() ||
                glm::length(corners.back() - *p) > 0.5f)
                fault(whereStep(k), stepName(k) + ": " + name(*at) +
                                        " cannot be reached on foot from the step before");
            else
                meters += pathLength(corners);
        }
        if (p) from = p;
        // What happens there.
        switch (s.kind) {
            case PlanStepKind::Buy: {
                if (!at->getComponent<WeaponStoreEnterExit>())
                    fault(whereStep(k),
                          stepName(k) + ": " + name(*at) + " is not the heist shop's zone");
                const auto tool = static_cast<std::size_t>(s.tool);
                // The range tests come first, so `owned` is not read with a bad index. Buying a
                // tool the career already has costs nothing and is no fault.
                if (s.tool < 0 || s.tool >= kMissionTools || career_.owned[tool]) break;
                const int price = toolPrices_[tool];
                // Having exactly the price is enough: 500 coins buy a 500-coin tool and leave 0.
                if (career_.coins < price) {
                    fault(whereStep(k), stepName(k) + ": the " + std::string(toolName(s.tool)) +
                                            " costs " + std::to_string(price) +
                                            " coins; the career has " +
                                            std::to_string(career_.coins) + " here");
                    // Nothing is spent and the tool stays unowned, so a later gate that asks for
                    // it is reported as well.
                    break;
                }
                career_.coins -= price;
                career_.owned[tool] = true;
                row_.toolsBought.push_back(s.tool);
                break;
            }
            case PlanStepKind::Gate: {
                const int tool = gateTool(*at);
                if (tool < 0) {
                    fault(whereStep(k), stepName(k) + ": " + name(*at) + " carries no tool gate");
                    break;
                }
                // Noted even if the tool turns out to be missing. The Use step behind this gate
                // then adds no second fault for the same cause.
                if (SceneObject* door = gateTarget(*at)) gated_.insert(door);
                if (!career_.owned[static_cast<std::size_t>(tool)]) {
                    const int price = toolPrices_[static_cast<std::size_t>(tool)];
                    // When the coins would cover the price, the text adds that no step buys the
                    // tool, which separates a gap in the plan from a lack of money.
                    fault(whereStep(k),
                          stepName(k) + ": the gate asks for the " + std::string(toolName(tool)) +
                              ", which the career does not own here (" + std::to_string(price) +
                              " coins; " + std::to_string(career_.coins) + " by then" +
                              (career_.coins >= price ? ", and no step buys it" : "") + ")");
                    break;
                }
                // Reached with the tool owned, so the gate's target now counts as opened for later
                // Use steps.
                if (SceneObject* door = gateTarget(*at)) opened_.insert(door);
                break;
            }
            case PlanStepKind::Use: {
                // A target behind a gate is used only once the gate has opened it.
                for (SceneObject* o : objects_)
                    if (gateTarget(*o) == at && !opened_.count(at) && !gated_.count(at) &&
                        at->tag() != "Usable") {
                        // Reported when `at` is the target of a gate the plan has not walked into
                        // and does not already carry the tag "Usable".
                        fault(whereStep(k), stepName(k) + ": " + name(*at) +
                                                " stays shut until its gate " + name(*o) +
                                                " opens it, and no step before passes it");
                        // One shut gate is enough; further gates with the same target would repeat
                        // the fault.
                        break;
                    }
                if (!at->getComponent<UseDoor>() && !at->getComponent<LootItem>() &&
                    !at->getComponent<LootContainer>() && !at->getComponent<PickupItems>() &&
                    !at->getComponent<UseTarget>())
                    fault(whereStep(k),
                          stepName(k) + ": the use action does nothing on " + name(*at));
                if (live) runHooks(hooksAt(*at, HookMoment::Use), k);
                break;
            }
            case PlanStepKind::Sell: {
                if (!at->getComponent<PawnShopEnterExit>())
                    fault(whereStep(k),
                          stepName(k) + ": " + name(*at) + " is not a pawn-shop zone");
                // Too early a sale is a fault and sells nothing, so the loot stays in hand for a
                // later mission.
                if (index_ < model_->blackMarketFromMission) {
                    fault(whereStep(k), stepName(k) + ": the pawn shop opens only from mission " +
                                            std::to_string(model_->blackMarketFromMission) + " on");
                    break;
                }
                // Sells everything held, loot from earlier missions included: 2 pieces at 150 add
                // 300 coins and leave 0 pieces.
                for (int kind = 0; kind < kMissionLootKinds; ++kind) {
                    auto i = static_cast<std::size_t>(kind);
                    career_.coins += career_.held[i] * lootPrices_[i];
                    career_.held[i] = 0;
                }
                if (live) runHooks(hooksAt(*at, HookMoment::Enter), k);
                break;
            }
            case PlanStepKind::Drive:
                if (!at->getComponent<CarEnterExit>())
                    fault(whereStep(k), stepName(k) + ": " + name(*at) + " has no car to get into");
                if (live) runHooks(hooksAt(*at, HookMoment::CarEnter), k);
                break;
            case PlanStepKind::Deliver:
            case PlanStepKind::Reach:
            case PlanStepKind::Leave:
                if (live) runHooks(hooksAt(*at, HookMoment::Enter), k);
                // A volume has to be entered before it can be left, so Leave plays the Enter hooks
                // above first and then the Exit hooks.
                if (s.kind == PlanStepKind::Leave)
                    if (live) runHooks(hooksAt(*at, HookMoment::Exit), k);
                break;
        }
        // Tested after the step has been played. The winning step has the same index as wonAt_ and
        // passes; the next one is reported and ends the plan. A win at k = 3 is shown as step 4.
        if (won_ && wonAt_ && *wonAt_ < k) {
            fault(whereStep(k), stepName(k) + " comes after the mission is already won (at step " +
                                    std::to_string(*wonAt_ + 1) + ")");
            break;
        }
    }
    // steps.size() - 1 is valid here because an empty plan returned at the top. The last step is
    // the place shown for a plan that does not win.
    if (!won_)
        fault(whereStep(steps.size() - 1),
              "the plan ends without winning the mission (no step reaches a success)");

    // The countdown against the route.
    const float fixed = (gsh_ ? gsh_->loadingScreenDisplayTime : 0) +
                        (model_->containsCutScene ? model_->cutSceneDuration : 0) +
                        static_cast<float>(GameplayScript_Handler::kResultDelay);
    // The floor of 0.1 keeps a walk speed of zero from dividing by zero.
    const float walking = meters / std::max(walkSpeed_, 0.1f);
    // For example, 80 m at 4 m/s is 20 s; with 30 s of steps and 10 s fixed the total is 60 s, so
    // the countdown must be at least 90 s. Exactly 90 passes.
    const float total = walking + ownSeconds + fixed;
    row_.routeMeters = meters;
    row_.routeSeconds = total;
    if (model_->timeAloted < kRouteMargin * total)
        fault(whereField(*root_, *model_, "timeAloted"),
              "the countdown (" + fmt(model_->timeAloted, 0) + " s) is shorter than " +
                  fmt(kRouteMargin) + " x the route: " + fmt(meters, 0) + " m walked at " +
                  fmt(walkSpeed_) + " m/s (" + fmt(walking) + " s) + " + fmt(ownSeconds) +
                  " s of steps + " + fmt(fixed) + " s of loading, cut-scene and result = " +
                  fmt(total) + " s, so at least " + fmt(kRouteMargin * total, 0) + " s");
    // Gates off the plan: their tools must at least be within the career's reach by the end.
    for (SceneObject* o : objects_) {
        // Objects without a gate give a negative tool, and a gate whose tool is already owned
        // needs no further look.
        const int tool = gateTool(*o);
        if (tool < 0 || career_.owned[static_cast<std::size_t>(tool)]) continue;
        bool onPlan = false;
        // Gates on the plan are left out, because the Gate step has already judged them with the
        // coins of that moment.
        for (const PlanStep& s : steps) onPlan = onPlan || s.at.get() == o;
        const int price = toolPrices_[static_cast<std::size_t>(tool)];
        // The coins compared are those after the plan's purchases and sales. This mission's reward
        // is not among them yet, since checkMission pays it after the plan.
        if (!onPlan && career_.coins < price)
            fault(where(*o), "the gate " + name(*o) + " asks for the " +
                                 std::string(toolName(tool)) + " (" + std::to_string(price) +
                                 " coins), which the career cannot "
                                 "afford by the end of this mission (" +
                                 std::to_string(career_.coins) + " coins)");
    }
}

/// The template each mission instances, by mission index, as the scene file writes the mission
/// controller's Levels (empty entries where a mission is no template instance).
std::vector<std::string> missionTemplates(const std::string& contentDir,
                                          const std::string& sceneFile) {
    // Read from the raw file, because this runs before any scene is built. If the file cannot be
    // read or has no list of objects, the result is empty and the faults simply carry no mission
    // number.
    std::vector<std::string> out;
    YamlResult y =
        readYamlFile((std::filesystem::path(contentDir) / sceneFile).string(), sceneFile);
    const DataNode* roots = y.ok && y.root.isMap() ? y.root.get("objects") : nullptr;
    if (!roots || !roots->isSequence()) return out;
    ContentSources sources(contentDir);
    for (const DataNode& o : roots->items) {
        // Looks at components written directly on the scene's root objects; a controller deeper in
        // the tree is not found.
        const DataNode* comps = o.isMap() ? o.get("components") : nullptr;
        if (!comps || !comps->isSequence()) continue;
        for (const DataNode& c : comps->items) {
            const DataNode* type = c.isMap() ? c.get("type") : nullptr;
            const DataNode* levels = c.isMap() ? c.get("Levels") : nullptr;
            if (!type || type->scalar != "GameplayScript_Handler" || !levels ||
                !levels->isSequence())
                continue;
            for (const DataNode& l : levels->items)
                out.push_back(l.isScalar() ? sources.templateOf(sceneFile, l.scalar) : "");
            // The first controller with a Levels list decides; later ones are not read.
            return out;
        }
    }
    return out;
}

/// Faults of the scene file and the start-up file; those inside a mission's template say which
/// mission ("file:line: mission N: what").
std::vector<std::string> loadFaults(const std::string& contentDir, const BuildList& list,
                                    const std::string& sceneFile) {
    SceneLoader loader(contentDir);
    std::vector<LoadFault> faults;
    // The start-up file goes first and is skipped when the build list names none. Both files feed
    // one list through mergeFault.
    for (const std::string& f : {list.bootstrapFile(), sceneFile})
        if (!f.empty())
            for (const auto& lf : loader.checkFaults(f)) SceneLoader::mergeFault(faults, lf);
    const std::vector<std::string> templates = missionTemplates(contentDir, sceneFile);
    std::vector<std::string> out;
    for (const auto& f : faults) {
        std::string text = f.text();
        for (std::size_t i = 0; i < templates.size(); ++i) {
            const std::string& t = templates[i];
            // The colon after the file name keeps a longer name with the same beginning from
            // matching. A template used by several missions is credited to the first of them.
            if (t.empty() || !text.starts_with(t + ":")) continue;
            // After "file:line: " (a fault of the whole file has no line).
            std::size_t at = text.find(": ", t.size());
            // With the template "a.yaml" of mission 0, "a.yaml:12: bad field" becomes "a.yaml:12:
            // mission 0: bad field". The search starts after the file name, and the text goes in
            // behind the first colon and space found there.
            if (at != std::string::npos) text.insert(at + 2, "mission " + std::to_string(i) + ": ");
            break;
        }
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace

// Goes through the stages in order: build list, scene file, load faults, engine, controller, then
// Checker. A stage that fails returns at once with the faults so far, and `built` stays unset.
MissionCheckResult checkMissions(const std::string& contentDir) {
    MissionCheckResult r;
    registerAllComponents();
    std::string error;
    auto list = BuildList::open(contentDir, error, "build.yaml");
    if (!list) {
        r.faults.push_back(error);
        return r;
    }
    const std::string sceneName = gameplaySceneName(*list);
    std::string sceneFile;
    for (const auto& e : list->scenes())
        if (e.name == sceneName) sceneFile = e.file;
    if (sceneFile.empty()) {
        r.faults.push_back("build.yaml: no gameplay scene (named 'gameplay', or build index 2)");
        return r;
    }
    // Stops before an engine is built, so faults that point into a file are not mixed with what
    // would follow from them in the scene.
    r.faults = loadFaults(contentDir, *list, sceneFile);
    if (!r.faults.empty()) return r;
    // The scene's own log lines are not the check's output; an exception escaping a component
    // while the scene builds is a fault of the content.
    std::vector<std::string> thrown;
    // Messages of other levels are dropped; exceptions are kept as text and turned into faults
    // once the scene is built.
    Log::Sink previous = Log::setSink([&thrown](LogLevel level, std::string_view text) {
        if (level == LogLevel::Exception) thrown.emplace_back(text);
    });
    // The order of declaration matters. On return the engine goes first, still under the quiet
    // sink; then the old sink comes back; `thrown`, which the quiet sink writes to, goes after
    // that.
    struct Restore {
        Log::Sink sink;
        ~Restore() { Log::setSink(std::move(sink)); }
    } restore{std::move(previous)};
    GameOptions o;
    o.contentDir = contentDir;
    o.scene = sceneName;
    o.seed = 1;
    o.seeded = true;
    auto engine = createGame(o, error);
    if (!engine) {
        r.faults.push_back(error);
        return r;
    }
    for (const auto& f : engine->faults()) r.faults.push_back(sceneFile + ": " + f);
    for (const auto& t : thrown) r.faults.push_back(sceneFile + ": " + t);
    if (!r.faults.empty()) return r;
    // Checker uses the controller without testing it, so this has to be settled before run().
    if (!GameplayScript_Handler::gsh) {
        r.faults.push_back(sceneFile + ": no GameplayScript_Handler: the scene holds no missions");
        return r;
    }
    r.built = true;
    Checker(*engine, contentDir, sceneFile, r).run();
    return r;
}

// Prints the faults first, then the career table if at least one mission was played, then the
// totals. Returns the number of faults, 0 when there are none.
int runCheckMissions(const std::string& contentDir, std::ostream& out) {
    MissionCheckResult r = checkMissions(contentDir);
    for (const auto& f : r.faults) out << f << "\n";
    if (!r.career.empty()) {
        out << "career from a fresh save (" << MainMenu_Manager::kFirstLaunchCoins
            << " coins), as the plans play it:\n";
        out << "  mission                 coins  bought                   loot held   route    "
               "countdown\n";
        for (const auto& row : r.career) {
            std::string bought;
            for (int t : row.toolsBought)
                bought += (bought.empty() ? "" : ", ") + std::string(toolName(t));
            if (bought.empty()) bought = "-";
            std::ostringstream line;
            // The widths follow the heading printed above, so the two must be changed together.
            // They are minimums: a longer name or tool list pushes the rest of the line right and
            // is not cut. The coins shown are those at the end, reward included.
            line << "  " << std::left << std::setw(2) << row.mission << " " << std::setw(20)
                 << row.name << std::right << std::setw(6) << row.coinsAtEnd << "  " << std::left
                 << std::setw(24) << bought << std::right << std::setw(9) << row.lootHeldValue
                 << std::setw(7) << fmt(row.routeSeconds, 0) << " s" << std::setw(8)
                 << fmt(row.countdown, 0) << " s";
            out << line.str() << "\n";
        }
    }
    const int n = static_cast<int>(r.faults.size());
    // Counts career rows, so an empty slot or a mission without a level model is not among the
    // missions checked.
    out << r.career.size() << " missions checked, " << n << (n == 1 ? " fault" : " faults") << "\n";
    return n;
}

#else

// The single fault makes the command below return 1, so a build that cannot check does not look
// like one that found nothing.
MissionCheckResult checkMissions(const std::string&) {
    MissionCheckResult r;
    r.faults.push_back("check-missions is not available in this build");
    return r;
}

int runCheckMissions(const std::string& contentDir, std::ostream& out) {
    MissionCheckResult r = checkMissions(contentDir);
    for (const auto& f : r.faults) out << f << "\n";
    return static_cast<int>(r.faults.size());
}

#endif

}  // namespace heist
