#include "platform/input/UiPointer.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace heist {

void UiPointer::beginFrame() {
    Input& in = engine_.input();
    layout_.build(engine_);
    // Every press and release of the frame counts, in order: a quick click (or any click
    // during a slow frame) brings both within one frame.
    for (const Input::PointerEvent& ev : in.pointerEvents()) {
        UiButton* at = layout_.hit(ev.position);
        if (ev.pressed) {
            pressed_ = Ref<UiButton>(at);
            continue;
        }
        // A click needs press and release on the same button, as on every desktop and phone:
        // sliding off a button before letting go cancels it.
        UiButton* p = pressed_.get();
        if (p && p == at) {
            std::string why;
            if (p->click(&why)) ++clicks_;
            // The click may have changed the screen (a dialog opened or closed).
            layout_.build(engine_);
        }
        pressed_.reset();
    }
    hovered_ = Ref<UiButton>(layout_.hit(in.pointer()));
}

bool UiPointer::clickAt(Vec2 pixel, std::string* why) {
    layout_.build(engine_);
    UiButton* b = layout_.hit(pixel);
    if (!b) {
        if (why)
            *why = "no button at (" + std::to_string(static_cast<int>(pixel.x)) + ", " +
                   std::to_string(static_cast<int>(pixel.y)) + ")";
        return false;
    }
    if (!b->click(why)) return false;
    ++clicks_;
    return true;
}

UiPointer& UiPointer::install(Engine& engine) {
    if (auto* p = engine.service<UiPointer>()) return *p;
    return engine.addService<UiPointer>(std::make_unique<UiPointer>(engine));
}

}  // namespace heist
