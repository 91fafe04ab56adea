#pragma once
// CarCamera: the driving camera. Sits behind and above its target car, turns after the car's
// heading with a short lag (game time) and looks at a point above the car. A wall between the
// car and the camera pulls the camera in front of the wall.
//
// Put it on the camera object of the driving view (with a Camera, tagged "MainCamera"); the
// scene activates that object exactly while the player drives.
#include "platform/core/Codecs.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class CarCamera : public ScriptComponent {
public:
    /// The car followed.
    Ref<SceneObject> target;
    float distance = 6.5f;    ///< world units behind the car, measured flat
    float height = 2.4f;      ///< world units above the car's origin
    float lookHeight = 1.1f;  ///< the point looked at, above the car's origin
    /// How quickly the view swings after the car's heading: the share of the gap closed per
    /// second is 1 - exp(-followRate), so 0 never turns and large values stick to the car.
    float followRate = 4;
    /// Distance kept in front of a wall that blocks the view, world units.
    float wallMargin = 0.3f;

    /// Places the camera behind the target at once (on enabling, and after a teleport).
    void Snap();

    void onEnable() override;
    void onLateUpdate() override;
    static void reflect(TypeBuilder<CarCamera>& t);

    /// Heading followed, radians about +y (0 looks along +z).
    float heading() const { return heading_; }

private:
    void place(float dt);
    float heading_ = 0;
};

}  // namespace heist
