/*
 * Makes CameraControl available to the global type registry under its scene-file name.
 */
#include "camera/CameraComponents.h"

#include "camera/CameraControl.h"
#include "platform/core/Registry.h"

namespace heist {

void registerCameraComponents() {
    TypeRegistry::global().add<CameraControl>("CameraControl");
}

}  // namespace heist
