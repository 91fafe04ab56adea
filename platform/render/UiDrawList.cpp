#include "platform/render/UiDrawList.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/TextLabel.h"

namespace heist {

namespace {
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}
}  // namespace

Color buttonTint(Color base, ButtonLook look) {
    switch (look) {
        case ButtonLook::Normal:
            return base;
        case ButtonLook::Hovered:
            return mix(base, Color::white(), 0.18f);
        case ButtonLook::Pressed:
            return mix(base, Color::black(), 0.30f);
        case ButtonLook::Disabled: {
            Color c = mix(base, Color{0.5f, 0.5f, 0.5f, 1}, 0.6f);
            c.a = base.a * 0.5f;
            return c;
        }
    }
    return base;
}

void UiDrawList::build(Engine& engine, const UiButton* hovered, const UiButton* pressed,
                       const UiButton* focused) {
    items_.clear();
    std::vector<Canvas*> canvases;
    for (Canvas* c : Canvas::allRunning()) {
        if (&c->engine() != &engine || !c->running()) continue;
        // A canvas inside another canvas is drawn as part of the outer one.
        SceneObject* p = c->object().parent();
        if (p && p->getComponentInParent<Canvas>()) continue;
        canvases.push_back(c);
    }
    // By sort order, ties in hierarchy order.
    std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return SceneObject::precedes(a->object(), b->object());
    });
    const Looks looks{hovered, pressed, focused};
    for (Canvas* c : canvases) walk(c->object(), c->scale(), looks);
}

void UiDrawList::walk(const SceneObject& o, float scale, const Looks& looks) {
    if (!o.activeInHierarchy()) return;
    bool hasLabelChild = false;
    for (const auto& comp : o.components()) {
        if (comp->destroyed() || !comp->running()) continue;
        if (auto* panel = dynamic_cast<const Panel*>(comp.get())) {
            if (panel->color.a > 0) {
                UiItem it;
                it.kind = UiItemKind::Rect;
                it.rect = panel->screenRect();
                it.color = panel->color;
                it.catchesPointer = true;
                it.element = panel;
                items_.push_back(std::move(it));
            }
        } else if (auto* img = dynamic_cast<const ImageView*>(comp.get())) {
            UiItem it;
            it.kind = img->picture.empty() ? UiItemKind::Rect : UiItemKind::Picture;
            it.rect = img->screenRect();
            it.color = img->color;
            it.text = img->picture;
            it.preserveAspect = img->preserveAspect;
            it.catchesPointer = true;
            it.element = img;
            items_.push_back(std::move(it));
        } else if (auto* button = dynamic_cast<const UiButton*>(comp.get())) {
            const bool focused = button == looks.focused;
            ButtonLook look = !button->interactable                ? ButtonLook::Disabled
                              : button == looks.pressed            ? ButtonLook::Pressed
                              : button == looks.hovered || focused ? ButtonLook::Hovered
                                                                   : ButtonLook::Normal;
            UiItem it;
            it.kind = UiItemKind::Rect;
            it.rect = button->screenRect();
            it.color = buttonTint(button->color, look);
            it.catchesPointer = true;
            it.element = button;
            items_.push_back(it);
            if (focused) {
                // Four thin bars around the button; they take no pointer hits.
                const float w = std::max(2.f, 3 * scale);
                const UiRect r = it.rect;
                const UiRect bars[] = {{r.x - w, r.y - w, r.w + 2 * w, w},
                                       {r.x - w, r.y + r.h, r.w + 2 * w, w},
                                       {r.x - w, r.y, w, r.h},
                                       {r.x + r.w, r.y, w, r.h}};
                for (const UiRect& bar : bars) {
                    UiItem edge;
                    edge.kind = UiItemKind::Rect;
                    edge.rect = bar;
                    edge.color = kFocusOutline;
                    edge.element = button;
                    items_.push_back(edge);
                }
            }
            if (!button->caption.empty()) {
                for (const auto& ch : o.children())
                    if (ch->activeInHierarchy() && ch->getComponent<TextLabel>())
                        hasLabelChild = true;
                if (!hasLabelChild) {
                    UiItem cap;
                    cap.kind = UiItemKind::Text;
                    cap.rect = it.rect;
                    cap.color = look == ButtonLook::Disabled ? Color{0.8f, 0.8f, 0.8f, 0.6f}
                                                             : Color::white();
                    cap.text = button->caption;
                    cap.fontPixels = 28 * scale;
                    cap.element = button;
                    items_.push_back(std::move(cap));
                }
            }
        } else if (auto* label = dynamic_cast<const TextLabel*>(comp.get())) {
            if (!label->text.empty() && label->color.a > 0) {
                UiItem it;
                it.kind = UiItemKind::Text;
                it.rect = label->screenRect();
                it.color = label->color;
                it.text = label->text;
                it.fontPixels = label->fontSize * scale;
                it.align = label->align;
                it.element = label;
                items_.push_back(std::move(it));
            }
        }
    }
    for (const auto& ch : o.children()) walk(*ch, scale, looks);
}

UiButton* UiDrawList::hit(Vec2 pixel) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (!it->catchesPointer || !it->rect.contains(pixel)) continue;
        UiButton* b = it->element->object().getComponentInParent<UiButton>();
        return (b && b->running()) ? b : nullptr;
    }
    return nullptr;
}

}  // namespace heist
