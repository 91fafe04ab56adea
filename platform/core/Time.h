#pragma once
// The engine clock. All values in seconds. Game time is scaled by the time scale; real time
// is not. Routines and systems read time from here, never from the wall clock, so headless
// runs and tests are deterministic.

namespace heist {

struct Time {
    double gameTime = 0;            ///< scaled time since the engine started
    double realTime = 0;            ///< unscaled time since the engine started
    float delta = 0;                ///< game delta of this frame (real delta x time scale)
    float realDelta = 0;            ///< real delta of this frame, at most maxDelta
    float smoothDelta = 0;          ///< exponentially smoothed game delta
    float timeScale = 1;            ///< 0 pauses game time, physics and game-time waits
    double sceneLoadedAt = 0;       ///< real time at which the active scene was loaded
    double sceneLoadedAtGame = 0;   ///< game time at which the active scene was loaded
    double realSinceSceneLoad = 0;  ///< real seconds since the active scene was loaded
    double sinceSceneLoad = 0;      ///< game seconds since the active scene was loaded
    unsigned long long frame = 0;   ///< frames begun since start
    static constexpr float maxDelta = 0.1f;
    static constexpr float fixedStep = 0.02f;  ///< physics step, game seconds
};

}  // namespace heist
