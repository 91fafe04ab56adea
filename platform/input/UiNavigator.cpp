/*
 * Drives menu focus from named buttons and axes. Each frame beginFrame turns the held direction
 * into single steps, using heldDir_ and two times for the repeat, and lays out the UI only when a
 * step or Submit needs it. reachable then lists the candidate buttons, move picks the best one in
 * the direction, and Submit clicks the focused one.
 */
#include "platform/input/UiNavigator.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/KeyShortcut.h"

namespace heist {

std::vector<UiNavigator::Candidate> UiNavigator::reachable() {
    layout_.build(engine_);
    std::vector<Candidate> out;
    for (const UiItem& it : layout_.items()) {
        auto* b = dynamic_cast<const UiButton*>(it.element);
        // A button's own face (flat or a picture) is the item that catches the pointer; its
        // caption, icon and focus outline do not.
        if (!b || !it.catchesPointer || !b->interactable || !b->navigable) continue;
        Vec2 c{it.rect.x + it.rect.w / 2, it.rect.y + it.rect.h / 2};
        UiButton* hit = layout_.hit(c);
        if (hit != b) continue;  // covered by something drawn later
        // A button may own several items that catch the pointer; it is listed once, at the centre
        // of the first that passes.
        bool seen = false;
        for (const Candidate& k : out) seen = seen || k.button == hit;
        if (!seen) out.push_back({hit, c});
    }
    return out;
}

bool UiNavigator::menuShowing() {
    return !reachable().empty();
}

Vec2 UiNavigator::direction() {
    const Input& in = engine_.input();
    Vec2 d{0, 0};
    if (in.button("Left")) d.x -= 1;
    if (in.button("Right")) d.x += 1;
    if (in.button("Down")) d.y -= 1;
    if (in.button("Up")) d.y += 1;
    // The axes are read only when the buttons give no direction, which includes Left and Right
    // held together.
    if (d.x == 0) {
        float h = in.axis("Horizontal");
        d.x = h > axisThreshold ? 1.f : (h < -axisThreshold ? -1.f : 0.f);
    }
    if (d.y == 0) {
        float v = in.axis("Vertical");
        d.y = v > axisThreshold ? 1.f : (v < -axisThreshold ? -1.f : 0.f);
    }
    // One axis at a time, horizontal first: diagonals make menus jump unpredictably.
    if (d.x != 0) d.y = 0;
    return d;
}

void UiNavigator::move(Vec2 dir, const std::vector<Candidate>& all) {
    const Candidate* from = nullptr;
    for (const Candidate& c : all)
        if (c.button == focused_.get()) from = &c;
    if (!from) return;
    const Candidate* best = nullptr;
    float bestScore = 0;
    for (const Candidate& c : all) {
        if (c.button == from->button) continue;
        Vec2 off = c.centre - from->centre;
        float along = off.x * dir.x + off.y * dir.y;
        // Buttons behind, or level within one pixel, do not count as lying in that direction.
        if (along <= 1) continue;
        float across = std::fabs(off.x * dir.y - off.y * dir.x);
        // Going right, a button 100 away and 40 off the line scores 180 and loses to one 150
        // straight ahead.
        float score = along + 2 * across;  // prefer buttons straight ahead
        if (!best || score < bestScore) {
            best = &c;
            bestScore = score;
        }
    }
    // With nothing in that direction the focus stays where it is; it does not wrap round.
    if (best) focused_ = Ref<UiButton>(best->button);
}

void UiNavigator::beginFrame() {
    KeyShortcut::dispatchPresses(engine_);
    const Input& in = engine_.input();
    for (const Input::PointerEvent& ev : in.pointerEvents())
        if (ev.pressed) focused_.reset();  // the mouse took over

    const double now = engine_.time().realTime;
    Vec2 dir = direction();
    bool step = false;
    // A new direction steps at once. With the defaults, holding it steps again after about 0.45 s,
    // then 0.60 s and 0.75 s.
    if (dir.x != heldDir_.x || dir.y != heldDir_.y) {
        heldDir_ = dir;
        heldSince_ = lastMove_ = now;
        step = dir.x != 0 || dir.y != 0;
    } else if ((dir.x != 0 || dir.y != 0) && now - heldSince_ >= repeatDelay &&
               now - lastMove_ >= repeatInterval) {
        lastMove_ = now;
        step = true;
    }
    const bool submit = in.buttonDown("Submit");
    if (!step && !submit) return;

    std::vector<Candidate> all = reachable();
    bool focusValid = false;
    for (const Candidate& c : all) focusValid = focusValid || c.button == focused_.get();
    if (!focusValid) {
        // The first press picks a starting point: the top-left reachable button.
        focused_.reset();
        // y grows upwards, so the top is the largest y. Centres within one pixel count as one row,
        // where the smaller x wins.
        const Candidate* first = nullptr;
        for (const Candidate& c : all)
            if (!first || c.centre.y > first->centre.y + 1 ||
                (std::fabs(c.centre.y - first->centre.y) <= 1 && c.centre.x < first->centre.x))
                first = &c;
        if (first) focused_ = Ref<UiButton>(first->button);
        // This press only shows the focus, so Submit never clicks a button that was not focused
        // before.
        return;
    }
    // Moving comes first, so a direction and Submit in the same frame click the newly focused
    // button.
    if (step) move(dir, all);
    if (submit)
        if (UiButton* b = focused_.get()) b->click();
}

UiNavigator& UiNavigator::install(Engine& engine) {
    if (auto* n = engine.service<UiNavigator>()) return *n;
    return engine.addService<UiNavigator>(std::make_unique<UiNavigator>(engine));
}

}  // namespace heist
