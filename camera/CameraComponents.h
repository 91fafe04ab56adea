#pragma once
// Registers the camera rig's component types (CameraControl) for scene files.
namespace heist {

void registerCameraComponents();

}  // namespace heist
