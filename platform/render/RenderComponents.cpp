#include "platform/render/RenderComponents.h"

#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/FogSettings.h"
#include "platform/render/MeshRenderer.h"

namespace heist {

void registerRenderComponents() {
    auto& r = TypeRegistry::global();
    r.add<MeshRenderer>("MeshRenderer");
    r.add<Camera>("Camera");
    r.add<DirectionalLight>("DirectionalLight");
    r.add<FogSettings>("FogSettings");
}

}  // namespace heist
