/*
 * Combines the scales of nested groups into one factor for layout, and sets the allowed ranges of
 * the group fields.
 */
#include "platform/ui/UiGroup.h"

#include "platform/core/Codecs.h"
#include "platform/core/SceneObject.h"

namespace heist {

float UiGroup::scaleAt(const SceneObject& o) {
    float s = 1;
    // Starts at the object itself; groups of 0.5 and 3 on the way up give 1.5, and none gives 1.
    for (const SceneObject* p = &o; p; p = p->parent())
        for (const auto& c : p->components())
            if (auto* g = dynamic_cast<const UiGroup*>(c.get());
                g && !g->destroyed() && g->enabled())
                s *= g->scale;
    return s;
}

void UiGroup::reflect(TypeBuilder<UiGroup>& t) {
    t.field("alpha", &UiGroup::alpha).range(0, 1).field("scale", &UiGroup::scale).range(0.1, 10);
}

}  // namespace heist
