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
    if (layout.hit(centre) != button) return std::nullopt;
    return centre;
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
