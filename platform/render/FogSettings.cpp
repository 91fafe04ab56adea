/*
 * Computes how much of a surface's colour survives the fog at a distance, and keeps a process-wide
 * list of running fog settings. onEnable adds an instance to the list, and onDisable or the
 * destructor takes it out again.
 */
#include "platform/render/FogSettings.h"

#include <algorithm>
#include <cmath>

namespace heist {

const std::vector<std::pair<std::string_view, FogMode>>& EnumNames<FogMode>::names() {
    static const std::vector<std::pair<std::string_view, FogMode>> n = {
        {"Linear", FogMode::Linear},
        {"Exponential", FogMode::Exponential},
        {"ExponentialSquared", FogMode::ExponentialSquared},
    };
    return n;
}

namespace {
RunningList<FogSettings>& fogList() {
    static RunningList<FogSettings> list;
    return list;
}
}  // namespace

void FogSettings::onEnable() {
    fogList().add(this, slot_);
}

void FogSettings::onDisable() {
    fogList().remove(slot_, [](FogSettings& f) -> int& { return f.slot_; });
}

FogSettings::~FogSettings() {
    onDisable();
}

const std::vector<FogSettings*>& FogSettings::allRunning() {
    return fogList().items();
}

float FogSettings::visibility(float distance) const {
    distance = std::max(distance, 0.f);
    switch (mode) {
        case FogMode::Linear: {
            // The floor avoids a division by zero when end is not above start. With start 20 and
            // end 150, distance 85 keeps (150 - 85) / 130 = 0.5.
            float span = std::max(end - start, 1e-3f);
            return std::clamp((end - distance) / span, 0.f, 1.f);
        }
        case FogMode::Exponential:
            return std::exp(-std::max(density, 0.f) * distance);
        case FogMode::ExponentialSquared: {
            // Density 0.01 at distance 100 gives d = 1, so about 0.37 of the colour is kept.
            float d = std::max(density, 0.f) * distance;
            return std::exp(-d * d);
        }
    }
    // Reached only when mode holds none of the three named values.
    return 1;
}

void FogSettings::reflect(TypeBuilder<FogSettings>& t) {
    t.field("color", &FogSettings::color)
        .field("mode", &FogSettings::mode)
        .field("start", &FogSettings::start)
        .field("end", &FogSettings::end)
        .field("density", &FogSettings::density);
}

}  // namespace heist
