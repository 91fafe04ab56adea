/*
 * Looks up the skin that applies to an object and describes the skin's fields with their ranges.
 */
#include "platform/ui/UiSkin.h"

#include "platform/core/Codecs.h"
#include "platform/core/SceneObject.h"

namespace heist {

const UiSkin* UiSkin::at(const SceneObject& o) {
    const UiSkin* s = o.getComponentInParent<UiSkin>();
    // A skin that is not running counts as none, so callers must be ready for null.
    return s && s->running() ? s : nullptr;
}

void UiSkin::reflect(TypeBuilder<UiSkin>& t) {
    t.field("button", &UiSkin::button)
        .field("accentButton", &UiSkin::accentButton)
        .field("slice", &UiSkin::slice)
        .range(0, 4096)
        .field("caption", &UiSkin::caption)
        .field("accentCaption", &UiSkin::accentCaption)
        .field("disabledCaption", &UiSkin::disabledCaption);
}

}  // namespace heist
