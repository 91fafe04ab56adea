#pragma once
// BotGuards: the guards as the bot reads them - where each stands and looks, how far it
// engages, whether it has the player as its target already, whether it is fighting - and the
// test the guards' own perception makes, asked of a place the bot might stand in: a guard
// whose target is the player sees him within its engagement range when its sight ray is clear
// and he is not in the blind spot behind it; a guard without a target takes the player as one
// when he comes within its detection range (shorter while he crouches).
//
// Distances are world units; positions are the feet of the body asked about.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace heist {

class AI;
struct PerceptionRecord;
class Engine;
class SceneObject;

class BotGuards {
public:
    struct Guard {
        Ref<AI> ai;
        Vec3 eye{0};
        Vec3 forward{0, 0, 1};
        float range = 30;       ///< engagement range now
        float sneakMod = 0.4f;  ///< the detection range's share while the player crouches
        bool marked = false;    ///< its target is the player (or his lean)
        bool engaged = false;   ///< its attack is under way
    };

    /// Finds every guard of the scene (those switched off too: an alarm wakes them later).
    void survey(Engine& engine, SceneObject* player);
    /// Reads where the guards that act now stand and look (each frame).
    void refresh();
    const std::vector<Guard>& guards() const { return guards_; }

    /// How many guards would see a body at `feet` in the stance, now.
    [[nodiscard]] int seenBy(const Vec3& feet, bool crouched) const;
    /// How many guards would take a body at `feet` as their target (detection range), now.
    [[nodiscard]] int noticedBy(const Vec3& feet, bool crouched) const;
    /// The nearest hostile guard's distance to `p`, or a large number.
    [[nodiscard]] float nearest(const Vec3& p) const;
    [[nodiscard]] bool anyEngaged() const;
    /// Some guard has the player as its target.
    [[nodiscard]] bool anyMarked() const;
    /// Engagements of the player begun since the last call (each guard's perception record).
    int newEngagements();

private:
    bool sees(const Guard& g, const Vec3& feet, bool crouched) const;
    bool ofPlayer(const PerceptionRecord& r) const;
    Engine* engine_ = nullptr;
    Ref<SceneObject> player_;
    std::vector<Ref<AI>> all_;
    std::vector<Guard> guards_;
    std::vector<std::pair<Ref<AI>, float>> records_;  // each guard's last perception time
};

}  // namespace heist
