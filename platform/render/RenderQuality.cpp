/*
 * Turns a quality level into concrete render settings, and reads the level from the settings
 * store. The stored number is the enum's value, so reordering the levels would change what saved
 * settings mean.
 */
#include "platform/render/RenderQuality.h"

#include "platform/core/SettingsStore.h"

namespace heist {

QualitySettings qualitySettings(RenderQuality q) {
    // Starts from the struct's own defaults, so each case lists only its differences: High keeps
    // the 2048 sun map, and Default changes nothing.
    QualitySettings s;
    switch (q) {
        case RenderQuality::Low:
            s.antiAliasing = AntiAliasing::None;
            s.sunShadowSize = 0;
            s.sunShadowTaps = 1;
            s.spotShadows = 0;
            s.lightsPerSurface = 4;
            s.normalMaps = false;
            break;
        case RenderQuality::Default:
            break;
        case RenderQuality::High:
            s.antiAliasing = AntiAliasing::Multisample;
            s.sunShadowTaps = 4;
            s.spotShadowTaps = 4;
            s.shadowDistance = 90;
            s.spotShadows = 4;
            s.spotShadowSize = 1024;
            break;
    }
    return s;
}

RenderQuality storedQuality(SettingsStore& settings) {
    int v = settings.getInt(kGraphicsQualityKey, 1);
    if (v < 0 || v > 2) v = 1;
    return static_cast<RenderQuality>(v);
}

const char* qualityName(RenderQuality q) {
    switch (q) {
        case RenderQuality::Low:
            return "Low";
        case RenderQuality::Default:
            return "Default";
        case RenderQuality::High:
            return "High";
    }
    // Reached only by a value outside the enum.
    return "Default";
}

}  // namespace heist
