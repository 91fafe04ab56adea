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
            it.slice = img->slice;
            it.sliceScale = scale;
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
            it.kind = button->picture.empty() ? UiItemKind::Rect : UiItemKind::Picture;
            it.rect = button->screenRect();
            it.color = buttonTint(button->color, look);
            it.text = button->picture;
            it.slice = button->slice;
            it.sliceScale = scale;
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

std::vector<UiQuad> nineSlice(const UiRect& rect, float slice, float scale, float pictureW,
                              float pictureH) {
    std::vector<UiQuad> out;
    if (rect.w <= 0 || rect.h <= 0 || pictureW <= 0 || pictureH <= 0) return out;
    // The border may not take more than half the picture, nor more than half the rectangle.
    const float sx = std::min(slice, pictureW * 0.5f), sy = std::min(slice, pictureH * 0.5f);
    const float bx = std::min(sx * scale, rect.w * 0.5f), by = std::min(sy * scale, rect.h * 0.5f);
    const float xs[4] = {rect.x, rect.x + bx, rect.x + rect.w - bx, rect.x + rect.w};
    const float ys[4] = {rect.y, rect.y + by, rect.y + rect.h - by, rect.y + rect.h};
    // The border shrunk on screen takes the matching share of the picture's border too, so a
    // small corner still shows the whole rounded corner, scaled down.
    const float us[4] = {0, sx / pictureW, 1 - sx / pictureW, 1};
    const float vs[4] = {1, 1 - sy / pictureH, sy / pictureH, 0};  // screen bottom = picture bottom
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            UiQuad q;
            q.rect = {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (q.rect.w <= 0 || q.rect.h <= 0) continue;
            q.s0 = us[i];
            q.s1 = us[i + 1];
            q.t0 = vs[j + 1];
            q.t1 = vs[j];
            out.push_back(q);
        }
    return out;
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
