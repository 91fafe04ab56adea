#pragma once
// Registers the drawing components with the type registry, so scene files can use them:
// MeshRenderer, Camera, DirectionalLight, FogSettings, PointLight, SpotLight, Environment,
// GraphicsSettings. Safe to call more than once.
namespace heist {

void registerRenderComponents();

}  // namespace heist
