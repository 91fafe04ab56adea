#include "platform/render/UiDrawList.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Font.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiSkin.h"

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

std::string skinPicture(const std::string& set, ButtonLook look) {
    switch (look) {
        case ButtonLook::Normal:
            return set + "_normal.png";
        case ButtonLook::Hovered:
            return set + "_hover.png";
        case ButtonLook::Pressed:
            return set + "_pressed.png";
        case ButtonLook::Disabled:
            return set + "_disabled.png";
    }
    return set + "_normal.png";
}

namespace {
Color faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}
// The opacity and scale the groups on `o` itself add.
void applyGroups(const SceneObject& o, float& alpha, float& scale) {
    for (const auto& comp : o.components())
        if (auto* g = dynamic_cast<const UiGroup*>(comp.get()); g && g->running()) {
            alpha *= std::clamp(g->alpha, 0.f, 1.f);
            scale *= g->scale;
        }
}
// Width of a caption, for centring it with its icon; a rough figure without the font.
float captionWidth(const std::string& text, float pixels) {
    if (Font* f = Font::defaultFont()) return f->measure(text, pixels);
    return static_cast<float>(text.size()) * pixels * 0.55f;
}
}  // namespace

void UiDrawList::build(Engine& engine, const UiButton* hovered, const UiButton* pressed,
                       const UiButton* focused) {
    items_.clear();
    now_ = engine.time().realTime;
    looks_ = Looks{hovered, pressed, focused};
    fading_.clear();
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
    for (Canvas* c : canvases) walk(c->object(), Walk{c->scale(), 1.f, false});
    endFades();
}

void UiDrawList::endFades() {
    if (!fadeOutHidden) return;
    // A panel drawn last time and missing now was hidden: what it showed fades out on top.
    for (Fading& f : lastFading_) {
        const bool still = std::any_of(fading_.begin(), fading_.end(),
                                       [&](const Fading& n) { return n.panel == f.panel; });
        if (still) continue;
        for (UiItem& it : f.items) {
            it.element = nullptr;
            it.catchesPointer = false;
        }
        ghosts_.push_back({now_, f.seconds, std::move(f.items)});
    }
    lastFading_ = std::move(fading_);
    fading_.clear();
    std::erase_if(ghosts_, [&](const Ghost& g) { return now_ - g.since >= g.seconds; });
    for (const Ghost& g : ghosts_) {
        const float left = 1.f - static_cast<float>((now_ - g.since) / g.seconds);
        for (UiItem it : g.items) {
            it.color.a *= left;
            it.outline.a *= left;
            items_.push_back(std::move(it));
        }
    }
}

void UiDrawList::walk(const SceneObject& o, Walk w) {
    if (!o.activeInHierarchy()) return;
    applyGroups(o, w.alpha, w.scale);
    // A panel with a fade fades in with everything on it; its items are remembered so they
    // can fade out when it hides (the outermost fading panel keeps them for all inside it).
    const Panel* fadingPanel = nullptr;
    std::size_t firstItem = items_.size();
    if (const Panel* p = o.getComponent<Panel>(); p && p->running() && p->fade > 0) {
        w.alpha *= p->fadeIn(now_);
        if (!w.inFading) {
            fadingPanel = p;
            w.inFading = true;
        }
    }
    for (const auto& comp : o.components()) {
        if (comp->destroyed() || !comp->running()) continue;
        if (auto* panel = dynamic_cast<const Panel*>(comp.get())) {
            if (panel->color.a > 0) {
                UiItem it;
                it.kind = panel->picture.empty() ? UiItemKind::Rect : UiItemKind::Picture;
                it.rect = panel->screenRect();
                it.color = faded(panel->color, w.alpha);
                it.text = panel->picture;
                it.slice = panel->slice;
                it.sliceScale = w.scale;
                // Whether it stops the pointer does not wait for a fade.
                it.catchesPointer = true;
                it.element = panel;
                items_.push_back(std::move(it));
            }
        } else if (auto* img = dynamic_cast<const ImageView*>(comp.get())) {
            UiItem it;
            it.kind = img->picture.empty() ? UiItemKind::Rect : UiItemKind::Picture;
            it.rect = img->screenRect();
            it.color = faded(img->color, w.alpha);
            it.text = img->picture;
            it.preserveAspect = img->preserveAspect;
            it.slice = img->slice;
            it.sliceScale = w.scale;
            it.catchesPointer = true;
            it.element = img;
            items_.push_back(std::move(it));
        } else if (auto* button = dynamic_cast<const UiButton*>(comp.get())) {
            addButton(*button, o, w);
        } else if (auto* label = dynamic_cast<const TextLabel*>(comp.get())) {
            if (!label->text.empty() && label->color.a > 0) {
                UiItem it;
                it.kind = UiItemKind::Text;
                it.rect = label->screenRect();
                it.color = faded(label->color, w.alpha);
                it.text = label->text;
                it.fontPixels = label->fontSize * w.scale;
                it.align = label->align;
                if (label->outline.a > 0 && label->outlineWidth > 0) {
                    it.outline = faded(label->outline, w.alpha);
                    it.outlinePixels = label->outlineWidth * w.scale;
                }
                it.element = label;
                items_.push_back(std::move(it));
            }
        }
    }
    for (const auto& ch : o.children()) walk(*ch, w);
    if (fadingPanel)
        fading_.push_back(
            {fadingPanel, fadingPanel->fade,
             std::vector<UiItem>(items_.begin() + static_cast<long>(firstItem), items_.end())});
}

void UiDrawList::addButton(const UiButton& button, const SceneObject& o, const Walk& w) {
    const bool focused = &button == looks_.focused;
    const ButtonLook look = !button.interactable                   ? ButtonLook::Disabled
                            : &button == looks_.pressed            ? ButtonLook::Pressed
                            : &button == looks_.hovered || focused ? ButtonLook::Hovered
                                                                   : ButtonLook::Normal;
    const UiSkin* skin = button.picture.empty() ? UiSkin::at(o) : nullptr;
    UiItem it;
    it.rect = button.screenRect();
    if (skin) {
        // The skin draws each look as a picture of its own, untinted.
        it.kind = UiItemKind::Picture;
        it.text = skinPicture(button.accent ? skin->accentButton : skin->button, look);
        it.color = faded(Color::white(), w.alpha);
        it.slice = skin->slice;
    } else {
        it.kind = button.picture.empty() ? UiItemKind::Rect : UiItemKind::Picture;
        it.text = button.picture;
        it.color = faded(buttonTint(button.color, look), w.alpha);
        it.slice = button.slice;
    }
    it.sliceScale = w.scale;
    it.catchesPointer = true;
    it.element = &button;
    items_.push_back(it);
    if (focused) {
        // Four thin bars around the button; they take no pointer hits.
        const float bw = std::max(2.f, 3 * w.scale);
        const UiRect r = it.rect;
        const UiRect bars[] = {{r.x - bw, r.y - bw, r.w + 2 * bw, bw},
                               {r.x - bw, r.y + r.h, r.w + 2 * bw, bw},
                               {r.x - bw, r.y, bw, r.h},
                               {r.x + r.w, r.y, bw, r.h}};
        for (const UiRect& bar : bars) {
            UiItem edge;
            edge.kind = UiItemKind::Rect;
            edge.rect = bar;
            edge.color = faded(kFocusOutline, w.alpha);
            edge.element = &button;
            items_.push_back(edge);
        }
    }
    Color ink = look == ButtonLook::Disabled ? Color{0.8f, 0.8f, 0.8f, 0.6f} : Color::white();
    if (skin)
        ink = look == ButtonLook::Disabled ? skin->disabledCaption
              : button.accent              ? skin->accentCaption
                                           : skin->caption;
    ink = faded(ink, w.alpha);

    bool hasLabelChild = false;
    for (const auto& ch : o.children())
        if (ch->activeInHierarchy() && ch->getComponent<TextLabel>()) hasLabelChild = true;
    const bool ownCaption = !button.caption.empty() && !hasLabelChild;
    const float fontPixels = button.fontSize * w.scale;
    const UiRect r = it.rect;
    UiRect captionRect = r;
    if (!button.icon.empty()) {
        UiItem icon;
        icon.kind = UiItemKind::Picture;
        icon.text = button.icon;
        icon.color = ink;
        icon.preserveAspect = true;
        icon.element = &button;
        if (!ownCaption && !hasLabelChild) {
            const float side = std::min(r.w, r.h) * 0.62f;
            icon.rect = {r.x + (r.w - side) / 2, r.y + (r.h - side) / 2, side, side};
        } else {
            // Icon and caption side by side, centred together when they fit.
            const float side = r.h * 0.58f, gap = r.h * 0.18f;
            const float textW =
                ownCaption ? std::min(captionWidth(button.caption, fontPixels), r.w) : 0.f;
            float x = r.x + (r.w - (side + gap + textW)) / 2;
            x = std::max(x, r.x + r.h * 0.2f);
            if (!ownCaption) x = r.x + r.h * 0.2f;
            icon.rect = {x, r.y + (r.h - side) / 2, side, side};
            captionRect = {x + side + gap, r.y, std::max(0.f, r.x + r.w - (x + side + gap)), r.h};
        }
        items_.push_back(std::move(icon));
    }
    if (ownCaption) {
        UiItem cap;
        cap.kind = UiItemKind::Text;
        cap.rect = captionRect;
        cap.color = ink;
        cap.text = button.caption;
        cap.fontPixels = fontPixels;
        cap.align = button.icon.empty() ? TextAlign::Center : TextAlign::Left;
        cap.element = &button;
        items_.push_back(std::move(cap));
    }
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
