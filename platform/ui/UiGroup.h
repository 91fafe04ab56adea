#pragma once
// UiGroup: settings for a whole UI subtree at once. `alpha` multiplies the opacity of
// everything drawn on its object and below (the on-screen controls' opacity setting); `scale`
// multiplies the offsets of every element on and below it, so fixed-size elements grow or
// shrink around their anchors while stretched ones keep their area (the on-screen controls'
// size setting). Groups inside groups multiply. Neither changes what is showing or which
// button a pointer reaches beyond the new rectangles.
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class SceneObject;

class UiGroup : public ScriptComponent {
public:
    float alpha = 1;  ///< 0..1
    float scale = 1;  ///< 0.1..10

    static void reflect(TypeBuilder<UiGroup>& t);

    /// The product of the scales of the running groups on `o` and its parents.
    static float scaleAt(const SceneObject& o);
};

}  // namespace heist
