#pragma once
// RenderQuality: the graphics quality the player picks in the settings dialog, stored as the
// int setting "GraphicsQuality" (0 low, 1 default, 2 high; a missing key or a value out of
// range reads as the default). Each level fixes the anti-aliasing and what the lighting costs.
#include <string_view>

namespace heist {

class SettingsStore;

enum class RenderQuality { Low = 0, Default = 1, High = 2 };

inline constexpr std::string_view kGraphicsQualityKey = "GraphicsQuality";

enum class AntiAliasing { None, PostFilter, Multisample };

struct QualitySettings {
    /// None: drawn straight to the screen (low costs what the plain renderer did). PostFilter:
    /// the picture is smoothed along its edges in one pass (FXAA-style). Multisample: four
    /// samples a pixel.
    AntiAliasing antiAliasing = AntiAliasing::PostFilter;
    int sunShadowSize = 2048;  ///< texels a side; 0: the sun throws no shadows
    /// Filtered samples per pixel of the sun's map (1, 4 or 9; each is a 2x2 filtered
    /// compare): more give softer edges and cost the rasteriser more.
    int sunShadowTaps = 1;
    float shadowDistance = 70;  ///< world units from the camera the sun's shadows reach
    int spotShadows = 2;        ///< spot lights with a shadow map at once (0..4)
    int spotShadowSize = 512;   ///< texels a side of each spot light's map
    int spotShadowTaps = 1;     ///< filtered samples per pixel of a spot's map (1 or 4)
    int lightsPerSurface = 8;   ///< longest light list a surface takes (1..8)
    bool normalMaps = true;
};

QualitySettings qualitySettings(RenderQuality q);
/// The stored level (see above).
RenderQuality storedQuality(SettingsStore& settings);
/// "Low", "Default", "High".
const char* qualityName(RenderQuality q);

}  // namespace heist
