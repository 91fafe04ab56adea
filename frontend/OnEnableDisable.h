#pragma once
// OnEnableDisable: sits on the character store view and brings its 3D models with it: while
// the view runs, `Guns` (the models shown with the store) is active; when it stops, they go.
//
// Our canvases always draw as screen-space overlays over every camera, so the view's canvas
// needs no render-mode switch, and `SelectionCamera` (the camera that frames the models) is
// not tied to the canvas; both are kept for the scene to name what belongs to the view.
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/UiElement.h"

namespace heist {

class OnEnableDisable : public ScriptComponent {
public:
    Ref<SceneObject> Guns;
    Ref<Canvas> canvas;
    Ref<SceneObject> SelectionCamera;

    void onEnable() override;
    void onDisable() override;
    static void reflect(TypeBuilder<OnEnableDisable>& t);
};

}  // namespace heist
