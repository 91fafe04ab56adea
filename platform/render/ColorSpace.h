#pragma once
// Colour spaces: scene files and pictures give colours as painted (sRGB); light is added up
// in linear RGB. The standard sRGB curve; channels above 1 (overbright values some content
// uses) continue the curve's top part.
#include <cmath>

#include "platform/core/Math.h"

namespace heist {

inline float linearFromSrgb(float c) {
    if (!(c > 0)) return 0;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

inline Vec3 linearFromSrgb(const Color& c) {
    return {linearFromSrgb(c.r), linearFromSrgb(c.g), linearFromSrgb(c.b)};
}

}  // namespace heist
