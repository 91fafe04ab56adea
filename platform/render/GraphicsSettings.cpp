/*
 * Steps a stored quality level up or down and shows it in a label. The component holds no copy of
 * the level: both step operations read it back from the engine's settings, move it by one and hand
 * it to setQuality, which stores it and then rewrites the label.
 */
#include "platform/render/GraphicsSettings.h"

#include <algorithm>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"

namespace heist {

void GraphicsSettings::onEnable() {
    refresh();
}

RenderQuality GraphicsSettings::quality() {
    return storedQuality(engine().settings());
}

// At the top level 2 this asks for 3, which setQuality clamps back to 2, so no check is needed
// here.
void GraphicsSettings::raiseQuality() {
    setQuality(static_cast<int>(quality()) + 1);
}

void GraphicsSettings::lowerQuality() {
    setQuality(static_cast<int>(quality()) - 1);
}

void GraphicsSettings::setQuality(int level) {
    engine().settings().setInt(kGraphicsQualityKey, std::clamp(level, 0, 2));
    refresh();
}

std::string GraphicsSettings::describe(RenderQuality q) {
    switch (qualitySettings(q).antiAliasing) {
        case AntiAliasing::None:
            return std::string(qualityName(q)) + " (no AA)";
        case AntiAliasing::PostFilter:
            return std::string(qualityName(q)) + " (edge AA)";
        case AntiAliasing::Multisample:
            return std::string(qualityName(q)) + " (4x MSAA)";
    }
    return qualityName(q);
}

void GraphicsSettings::refresh() {
    // The label reference may be empty; the level is stored all the same.
    if (TextLabel* l = qualityLabel.get()) l->setText(describe(quality()));
}

void GraphicsSettings::reflect(TypeBuilder<GraphicsSettings>& t) {
    t.field("qualityLabel", &GraphicsSettings::qualityLabel)
        .op("raiseQuality", &GraphicsSettings::raiseQuality)
        .op("lowerQuality", &GraphicsSettings::lowerQuality)
        .op("setQuality", &GraphicsSettings::setQuality);
}

}  // namespace heist
