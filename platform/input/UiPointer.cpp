#include "platform/input/UiPointer.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace heist {

void UiPointer::beginFrame() {
    Input& in = engine_.input();
    bool down = in.pointerPressed();
    layout_.build(engine_);
    UiButton* over = layout_.hit(in.pointer());
    hovered_ = Ref<UiButton>(over);
    if (down && !wasDown_) pressed_ = Ref<UiButton>(over);
    if (!down && wasDown_) {
        // A click needs press and release on the same button, as on every desktop and phone:
        // sliding off a button before letting go cancels it.
        UiButton* p = pressed_.get();
        if (p && p == over) {
            std::string why;
            if (p->click(&why)) ++clicks_;
        }
        pressed_.reset();
    }
    wasDown_ = down;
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
