/*
 * Fills the global type registry with the drawing components. The string given with each type is
 * the name it is looked up by, so changing one breaks the scene files that use it. A new drawing
 * component needs its own line here.
 */
#include "platform/render/RenderComponents.h"

#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/Environment.h"
#include "platform/render/FogSettings.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelSkeleton.h"
#include "platform/render/PointLight.h"
#include "platform/render/SpotLight.h"

namespace heist {

void registerRenderComponents() {
    auto& r = TypeRegistry::global();
    r.add<MeshRenderer>("MeshRenderer");
    r.add<ModelSkeleton>("ModelSkeleton");
    r.add<Camera>("Camera");
    r.add<DirectionalLight>("DirectionalLight");
    r.add<FogSettings>("FogSettings");
    r.add<PointLight>("PointLight");
    r.add<SpotLight>("SpotLight");
    r.add<Environment>("Environment");
    r.add<GraphicsSettings>("GraphicsSettings");
}

}  // namespace heist
