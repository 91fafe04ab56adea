#pragma once
// SkyModel: what the time of day makes of the sky and its light, worked out on the CPU once a
// frame: where the sun and the moon stand, the key light (the sun, or the moon once the sun
// is down), the ambient light from the sky and the ground, the sky dome's colours and how far
// the night has come. Colours are linear RGB with their brightness included.
//
// The sun's path is that of a mid-northern spring day: it rises in the east a little before
// 6:00, stands about 55 degrees high in the south at noon and sets in the west after 18:00.
// World axes: north +z, east -x, up +y (the town's map); `headingDegrees` turns the whole path
// about the vertical (positive turns the south point towards the west, +x).
#include "platform/core/Math.h"

namespace heist {

struct SkyState {
    Vec3 sunDirection{0, 1, 0};    ///< unit, from the ground towards the sun
    Vec3 moonDirection{0, -1, 0};  ///< unit, from the ground towards the moon
    Vec3 keyDirection{0, -1, 0};   ///< unit, the way the key light travels
    Vec3 keyColor{0, 0, 0};        ///< key light at full strength (0 when neither is up)
    Vec3 ambientSky{0, 0, 0};      ///< light from above on an upward face
    Vec3 ambientGround{0, 0, 0};   ///< light from below on a downward face
    Vec3 zenith{0, 0, 0};          ///< sky straight up
    Vec3 horizon{0, 0, 0};         ///< sky at the horizon (and the fog's colour there)
    Vec3 sunGlow{0, 0, 0};         ///< haze round the sun, added to sky and fog
    Vec3 sunDisk{0, 0, 0};         ///< the sun's disk (0 below the horizon)
    Vec3 moonDisk{0, 0, 0};        ///< the moon's disk (0 below the horizon)
    float stars = 0;               ///< 0 (none) .. 1 (a clear night)
    float night = 0;               ///< 0 full day .. 1 full night: night-only lamps follow it
    float exposure = 1;            ///< brightness the picture is scaled by before tone mapping
    /// Height of the sun above the horizon, degrees (-90..90).
    float sunElevation = 0;
};

/// The sky at `hours` (0..24, wrapped) with the sun's path turned by `headingDegrees` and a
/// moon `moonPhase` lit (0 new .. 1 full).
SkyState skyAt(float hours, float headingDegrees = 0, float moonPhase = 1);

}  // namespace heist
