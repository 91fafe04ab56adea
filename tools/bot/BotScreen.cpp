/*
 * Answers what a player could see and press at this moment. Objects are found by path, and a
 * button's tap point is tested against a UI layout built afresh for each question, so the answer
 * holds for the current frame only.
 */
#include "tools/bot/BotScreen.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiButton.h"

namespace heist::botscreen {

bool showing(Engine& engine, std::string_view path) {
    return showing(engine.findByPath(path));
}

bool showing(const SceneObject* object) {
    return object && !object->destroyed() && object->activeInHierarchy();
}

std::optional<Vec2> tapPoint(Engine& engine, const UiButton* button) {
    if (!button || !button->running() || !button->interactable) return std::nullopt;
    const UiRect r = button->screenRect();
    const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    // What the pointer would reach there: a dialog's backdrop over the button takes the tap.
    UiDrawList layout;
    layout.build(engine);
    // Being enabled is not enough: the button must also be what the layout finds at its own
    // centre.
    if (layout.hit(centre) != button) return std::nullopt;
    return centre;
}

// Makes the same checks in the same order as tapPoint, so the reason is empty just when a tap
// point exists.
std::string whyNoTap(Engine& engine, const UiButton* button) {
    if (!button) return "no button";
    if (!button->running()) return "hidden";
    if (!button->interactable) return "not interactable";
    const UiRect r = button->screenRect();
    UiDrawList layout;
    layout.build(engine);
    const UiButton* hit = layout.hit({r.x + r.w / 2, r.y + r.h / 2});
    if (hit == button) return {};
    if (hit) return "covered by " + hit->object().path();
    const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    const auto& items = layout.items();
    // No button was hit, but a plain element such as a panel can still catch the pointer. The list
    // is searched from its end, so the last matching item is the one named.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->catchesPointer && it->rect.contains(c) && it->element)
            return "covered by " + it->element->object().path();
    return "off the screen at (" + std::to_string(int(c.x)) + ", " + std::to_string(int(c.y)) + ")";
}

std::optional<Vec2> tapPoint(Engine& engine, std::string_view path) {
    SceneObject* o = engine.findByPath(path);
    return o ? tapPoint(engine, o->getComponent<UiButton>()) : std::nullopt;
}

std::string text(const SceneObject* object) {
    const TextLabel* l = object ? object->getComponent<TextLabel>() : nullptr;
    return l ? l->text : std::string();
}

}  // namespace heist::botscreen
