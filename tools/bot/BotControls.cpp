/*
 * Collects wishes between frames and writes them to the engine's input in one pass. Axis values
 * and holds stay in maps and are written again on every apply(), while presses and taps are
 * queues. letGo_ carries a press over to the following apply(), which lets the button up.
 */
#include "tools/bot/BotControls.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace heist {

void BotControls::axis(const std::string& name, float value) {
    axes_[name] = value;
}

void BotControls::hold(const std::string& name, bool down) {
    held_[name] = down;
}

void BotControls::press(const std::string& name) {
    if (std::find(presses_.begin(), presses_.end(), name) == presses_.end())
        presses_.push_back(name);
}

void BotControls::tap(Vec2 pixel) {
    taps_.push_back(pixel);
}

// The names stay in the maps at zero, because apply() writes only what it finds there. letGo_ is
// left alone, so a button that just went down still comes up.
void BotControls::release() {
    for (auto& [name, v] : axes_) v = 0;
    for (auto& [name, down] : held_) down = false;
    presses_.clear();
}

float BotControls::axisValue(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second;
}

bool BotControls::held(const std::string& name) const {
    auto it = held_.find(name);
    return it != held_.end() && it->second;
}

void BotControls::apply(Engine& engine) {
    Input& in = engine.input();
    for (const auto& [name, v] : axes_) in.setAxis(name, v);
    // Last frame's presses come up, unless the button is also held.
    for (const std::string& name : letGo_) in.setButton(name, held(name));
    for (const auto& [name, down] : held_) in.setButton(name, down);
    // A press repeated right after frame 1 waits through frame 2, while the button goes up, and
    // goes down in frame 3.
    std::vector<std::string> waiting, pressed;
    for (const std::string& name : presses_) {
        if (std::find(letGo_.begin(), letGo_.end(), name) != letGo_.end() || held(name)) {
            waiting.push_back(name);  // needs a frame up before it can go down again
            continue;
        }
        in.setButton(name, true);
        pressed.push_back(name);
    }
    letGo_ = std::move(pressed);
    presses_ = std::move(waiting);
    for (Vec2 p : taps_) {
        in.setPointer(p, true);
        in.setPointer(p, false);
    }
    taps_.clear();
}

}  // namespace heist
