/*
 * Turns a click request into a run of the button's listeners, or into a refusal with a reason, and
 * describes the button's fields on top of those of UiElement.
 */
#include "platform/ui/UiButton.h"

#include "platform/core/Codecs.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace heist {

bool UiButton::click(std::string* why) {
    std::string reason;
    // Running is tested first, so a button that fails both tests reports that it is not showing.
    if (!running())
        reason = "it is not showing";
    else if (!interactable)
        reason = "it is not interactable";
    if (!reason.empty()) {
        if (why) *why = reason;
        return false;
    }
    // Traced before the listeners run, so this entry comes ahead of whatever they log.
    Log::trace("click " + object().path());
    onClick.invoke();
    return true;
}

void UiButton::reflect(TypeBuilder<UiButton>& t) {
    t.base<UiElement>()
        .field("interactable", &UiButton::interactable)
        .field("navigable", &UiButton::navigable)
        .field("onClick", &UiButton::onClick)
        .field("color", &UiButton::color)
        .field("caption", &UiButton::caption)
        .field("fontSize", &UiButton::fontSize)
        .range(1, 1000)
        .field("picture", &UiButton::picture)
        .field("slice", &UiButton::slice)
        .field("icon", &UiButton::icon)
        .field("accent", &UiButton::accent);
}

}  // namespace heist
