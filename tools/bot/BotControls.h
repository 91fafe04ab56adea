#pragma once
// BotControls: the bot's hands. Everything the bot does to the game goes through here: the
// named axes and buttons of the control map ("Horizontal", "Mouse X", "Use", "Submit", ...) and
// pointer taps at screen pixels, exactly what a keyboard, mouse, gamepad or touch screen
// writes. apply() hands the wishes to the engine's input just before a frame runs, so a replay
// of the run (which records that input) plays the bot back without the bot.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace heist {

class Engine;

class BotControls {
public:
    /// Holds an axis at `value` (-1..1 for the move axes; look axes are mouse units) until
    /// changed.
    void axis(const std::string& name, float value);
    /// Holds a button down or lets it go.
    void hold(const std::string& name, bool down);
    /// One press: down for the next frame, up in the one after (a press asked for again
    /// while the last one is still being let go waits a frame, so every press is an edge).
    void press(const std::string& name);
    /// A quick click at `pixel` (screen pixels, origin bottom-left): pressed and released
    /// within the next frame.
    void tap(Vec2 pixel);
    /// Move and look axes to 0 and every held button up (the hands off the controls).
    void release();

    /// Writes this frame's input into the engine. Call once before each engine step.
    void apply(Engine& engine);

    float axisValue(const std::string& name) const;
    bool held(const std::string& name) const;

private:
    std::map<std::string, float> axes_;
    std::map<std::string, bool> held_;
    std::vector<std::string> presses_;  // to go down next frame
    std::vector<std::string> letGo_;    // went down last frame, go up this one
    std::vector<Vec2> taps_;
};

}  // namespace heist
