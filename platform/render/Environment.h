#pragma once
// Environment: the time of day of a scene and all that follows from it (SkyModel.h): the sun
// or the moon as the key light with its shadows, the sky dome with its gradient, the sun's
// glow, the moon and the stars, the ambient light, how dark the night is (night-only lamps
// and glowing windows follow it) and the colour of the distance fog, which takes the sky's
// colour behind each surface so that far things fade into the sky exactly. While one runs,
// DirectionalLight components and FogSettings' colour are not used (FogSettings still sets how
// far one sees).
//
// Put one on the town for its usual look and one on each mission (with a higher `priority`)
// for the mission's own hour: the highest-priority running Environment counts, the first
// started among equals.
#include <vector>

#include "platform/core/Codecs.h"
#include "platform/core/ScriptComponent.h"
#include "platform/render/RunningList.h"
#include "platform/render/SkyModel.h"

namespace heist {

class Engine;

class Environment : public ScriptComponent {
public:
    float timeOfDay = 18.5f;  ///< hours, 0..24 (values outside wrap round)
    /// Turns the sun's path about the vertical, degrees (see SkyModel.h).
    float sunHeading = 0;
    float moonPhase = 1;  ///< 0 new moon .. 1 full moon
    /// Multiplies the brightness the hour sets (above 0; 1 as the hour has it).
    float exposure = 1;
    /// Whether the sun and the moon throw shadows.
    bool castShadows = true;
    /// Hours of game time that pass per second of game time (0: the hour stands still).
    float hoursPerSecond = 0;
    int priority = 0;

    void setTimeOfDay(float hours) { timeOfDay = hours; }
    /// The sky of the current hour, `exposure` applied.
    SkyState sky() const;

    void onUpdate() override;
    ~Environment() override;
    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<Environment>& t);

    /// The Environment that counts in `engine`, or null.
    static const Environment* active(const Engine& engine);

private:
    int slot_ = -1;
    std::uint64_t order_ = 0;  // when it started running, for ties
};

}  // namespace heist
