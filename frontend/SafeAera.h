#pragma once
// SafeAera: fits the UI panel on its own object to the screen's safe area (the part not
// covered by notches or bars), once, when it is created. Later changes of orientation or safe
// area are not followed.
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/UiElement.h"

namespace heist {

class SafeAera : public ScriptComponent {
public:
    void onCreate() override;

    /// Anchors given to the panel, as fractions of the screen (0..1).
    Vec2 minAnchor() const { return minAnchor_; }
    Vec2 maxAnchor() const { return maxAnchor_; }

    static void reflect(TypeBuilder<SafeAera>& t);

private:
    Ref<UiElement> panel_;
    Screen::Rect safeArea_;  ///< screen pixels, origin bottom-left
    Vec2 minAnchor_{0, 0};
    Vec2 maxAnchor_{1, 1};
};

}  // namespace heist
