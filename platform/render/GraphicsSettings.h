#pragma once
// GraphicsSettings: the graphics quality control of the settings dialog. Each press steps
// the stored "GraphicsQuality" (RenderQuality.h) up or down; the renderer picks the new level
// up on its next frame. The label reads the level and its anti-aliasing ("Default (edge AA)").
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/render/RenderQuality.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class GraphicsSettings : public ScriptComponent {
public:
    Ref<TextLabel> qualityLabel;  ///< optional

    void onEnable() override;
    void raiseQuality();
    void lowerQuality();
    /// Stores `level` (clamped to 0..2).
    void setQuality(int level);
    RenderQuality quality();

    /// The label's text for a level.
    static std::string describe(RenderQuality q);
    static void reflect(TypeBuilder<GraphicsSettings>& t);

private:
    void refresh();
};

}  // namespace heist
