#pragma once
// HudMarker: points the player at a world target. An icon with the distance shows over the
// target on screen; when the target is off the screen or behind the view the icon is held at
// the screen's edge, on the side the target lies, with an arrow pointing out toward it.
//
// The marker's pictures and label live on a shared canvas the markers make on first use
// ("HUD Markers", drawn below the game's dialogs). They are placed once per frame after the
// camera has moved (the marker service, at the end of the frame's updates). Switching the
// component off hides its marker. Headless runs compute the same placement without drawing.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class HudMarker : public ScriptComponent {
public:
    /// What is pointed at; this object when unset.
    Ref<SceneObject> target;
    /// Added to the target's position (world units), e.g. to float the icon over a door.
    Vec3 targetOffset{0, 1.5f, 0};
    /// Picture under content/.
    std::string icon = "ui/marker.png";
    Color color{1, 0.85f, 0.25f, 1};
    /// Icon size and the gap kept from the screen's edge, canvas pixels.
    float iconSize = 40;
    float edgeMargin = 56;
    bool showDistance = true;

    // ---- Placement of the last frame ----
    bool onScreen = false;
    /// Screen pixels (origin bottom-left) of the icon's centre.
    Vec2 screenPosition{0, 0};
    /// From the camera to the target, world units.
    float distance = 0;
    /// The arrow's direction while held at the edge: 0 right, 1 up-right, 2 up ... 7
    /// down-right (eighths of a turn counter-clockwise); -1 while on screen.
    int arrow = -1;

    /// The point marked.
    Vec3 worldPoint() const;
    /// Places the marker for this frame from the main camera (the marker service calls it).
    void place();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static void reflect(TypeBuilder<HudMarker>& t);

private:
    void makeVisuals();
    void showVisuals(bool on);
    Ref<SceneObject> visual_;  // this marker's object under the shared canvas
    Ref<SceneObject> arrowObj_;
    Ref<SceneObject> label_;
};

}  // namespace heist
