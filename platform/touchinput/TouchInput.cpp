/*
 * Builds the list of touches for each frame and hands it to the on-screen controls. feedFinger
 * queues events between frames; beginFrame merges them with the fingers still down, falls back to
 * the pointer when there are none, then runs the controls. The static readers simply forward to
 * the engine's input.
 */
#include "platform/touchinput/TouchInput.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/touchinput/TouchControls.h"

namespace heist {

float TouchInput::axis(Engine& e, std::string_view name) {
    return e.input().axis(name);
}

bool TouchInput::button(Engine& e, std::string_view name) {
    return e.input().button(name);
}

bool TouchInput::buttonDown(Engine& e, std::string_view name) {
    return e.input().buttonDown(name);
}

bool TouchInput::buttonUp(Engine& e, std::string_view name) {
    return e.input().buttonUp(name);
}

Vec2 TouchInput::pointer(Engine& e) {
    return e.input().pointer();
}

void TouchInput::feedFinger(long long finger, Vec2 pixel, bool down) {
    // The shift keeps finger 0 from sharing id 0 with the pointer.
    fingerFeed_.push_back({finger + 1, pixel, down});
    touchScreenUsed_ = true;
}

void TouchInput::beginFrame() {
    std::vector<Touch> next;
    for (const Finger& f : fingers_) next.push_back({f.id, f.position, false, false, false});
    for (const Finger& ev : fingerFeed_) {
        // Ended touches are passed over, so a finger that lifts and lands again within one frame
        // gets a second entry with began set.
        auto it = std::find_if(next.begin(), next.end(),
                               [&](const Touch& t) { return t.id == ev.id && !t.ended; });
        if (ev.down) {
            if (it == next.end())
                next.push_back({ev.id, ev.position, true, false, false});
            else
                it->position = ev.position;
        } else if (it != next.end()) {
            it->position = ev.position;
            it->ended = true;
        } else {
            next.push_back({ev.id, ev.position, true, true, false});  // a tap within one frame
        }
    }
    fingerFeed_.clear();
    fingers_.clear();
    // Lifted touches are not carried over, so each is reported as ended for one frame only.
    for (const Touch& t : next)
        if (!t.ended) fingers_.push_back({t.id, t.position, true});

    // Without fingers the pointer (mouse, scripted taps) is touch 0.
    if (next.empty()) {
        const Input& in = engine_.input();
        bool began = false, ended = false;
        for (const Input::PointerEvent& ev : in.pointerEvents()) {
            if (ev.pressed) began = true;
            // A release counts only after a press, in this frame or an earlier one; a stray
            // release makes no touch.
            if (!ev.pressed && (began || pointerDown_)) ended = true;
        }
        const bool down = in.pointerPressed();
        if (down || began || ended)
            next.push_back({0, in.pointer(), began, ended || (!down && pointerDown_), false});
        pointerDown_ = down;
    }
    touches_ = std::move(next);

    auto controls = controls_;  // a control may stop while it processes
    // Controls on top go first, so a button claims a touch before the look area beneath it. Each
    // pointer is looked up in the live list before use, since a control removed during the loop
    // may be gone; one added meanwhile waits for the next frame.
    for (bool under : {false, true})
        for (TouchControl* c : controls)
            if (std::find(controls_.begin(), controls_.end(), c) != controls_.end() &&
                c->underOthers() == under && c->running())
                c->process(*this);
}

void TouchInput::add(TouchControl& c) {
    if (std::find(controls_.begin(), controls_.end(), &c) == controls_.end())
        controls_.push_back(&c);
}

void TouchInput::remove(TouchControl& c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), &c), controls_.end());
}

TouchInput& TouchInput::install(Engine& engine) {
    if (auto* t = engine.service<TouchInput>()) return *t;
    return engine.addService<TouchInput>(std::make_unique<TouchInput>(engine));
}

TouchInput* TouchInput::of(Engine& engine) {
    return engine.service<TouchInput>();
}

}  // namespace heist
