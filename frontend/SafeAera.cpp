/*
 * Turns the safe area from pixels into anchor fractions and gives them to the panel beside this
 * component. Both checks come before any anchor is written, so a failure leaves the panel as it
 * was.
 */
#include "frontend/SafeAera.h"

#include "frontend/FieldCheck.h"
#include "platform/core/Engine.h"

namespace heist {

void SafeAera::onCreate() {
    panel_ = Ref<UiElement>(getComponent<UiElement>());
    if (!panel_) {
        reportSceneFault(*this, "needs a UI element (Panel, ImageView, ...) on the same object");
        return;
    }
    const Screen& screen = engine().screen();
    if (screen.width <= 0 || screen.height <= 0) {
        reportSceneFault(*this, "the screen has no size; the panel keeps its anchors");
        return;
    }
    safeArea_ = screen.safeArea;
    const float w = static_cast<float>(screen.width);
    const float h = static_cast<float>(screen.height);
    // On a 1000 x 2000 screen with a safe area at (0, 100) sized 1000 x 1800, the anchors become
    // (0, 0.05) and (1, 0.95).
    minAnchor_ = Vec2(safeArea_.x / w, safeArea_.y / h);
    maxAnchor_ = Vec2((safeArea_.x + safeArea_.w) / w, (safeArea_.y + safeArea_.h) / h);
    panel_->anchorMin = minAnchor_;
    panel_->anchorMax = maxAnchor_;
}

void SafeAera::reflect(TypeBuilder<SafeAera>&) {}

}  // namespace heist
