#include "platform/render/SkyModel.h"

#include <algorithm>
#include <cmath>

namespace heist {

namespace {

constexpr float kSkyPi = 3.14159265358979f;
constexpr float kSkyRad = kSkyPi / 180.f;
constexpr float kLatitude = 45 * kSkyRad;
constexpr float kDeclination = 10 * kSkyRad;

/// One row of the day's colour table, by the sun's elevation.
struct SkyKey {
    float elevation;  // degrees
    Vec3 zenith, horizon, sun, ambientSky, ambientGround;
    float exposure, stars, night;
};

// From deep night through the blue hour and the sunset to full day. The night keeps some blue
// in the sky and the ambient light so that a street without lamps still reads.
const SkyKey kKeys[] = {
    {-18,
     {0.0016f, 0.0030f, 0.0090f},
     {0.0060f, 0.0095f, 0.0210f},
     {0, 0, 0},
     {0.0130f, 0.0180f, 0.0370f},
     {0.0045f, 0.0050f, 0.0080f},
     2.5f,
     1.0f,
     1.0f},
    {-6,
     {0.0100f, 0.0170f, 0.0500f},
     {0.0800f, 0.0620f, 0.1000f},
     {0, 0, 0},
     {0.0320f, 0.0380f, 0.0700f},
     {0.0120f, 0.0120f, 0.0160f},
     1.9f,
     0.35f,
     0.85f},
    {0,
     {0.0450f, 0.0800f, 0.2000f},
     {0.4800f, 0.2700f, 0.1600f},
     {1.1f, 0.42f, 0.15f},
     {0.1100f, 0.1100f, 0.1600f},
     {0.0450f, 0.0380f, 0.0330f},
     1.3f,
     0.0f,
     0.45f},
    {6,
     {0.0800f, 0.1600f, 0.4000f},
     {0.6500f, 0.4600f, 0.3000f},
     {1.8f, 1.10f, 0.60f},
     {0.1700f, 0.1900f, 0.2600f},
     {0.0700f, 0.0600f, 0.0450f},
     0.9f,
     0.0f,
     0.05f},
    {20,
     {0.1000f, 0.2400f, 0.6200f},
     {0.5000f, 0.6000f, 0.7600f},
     {2.1f, 1.90f, 1.60f},
     {0.2100f, 0.2600f, 0.3700f},
     {0.0800f, 0.0750f, 0.0600f},
     0.75f,
     0.0f,
     0.0f},
    {90,
     {0.0800f, 0.2200f, 0.6500f},
     {0.4600f, 0.5800f, 0.7600f},
     {2.3f, 2.15f, 1.90f},
     {0.2300f, 0.2900f, 0.4100f},
     {0.0850f, 0.0800f, 0.0650f},
     0.75f,
     0.0f,
     0.0f},
};

float skySmooth(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

/// Direction towards a body on the sky at hour angle `h` with declination `d` (radians), in
/// world axes, its path turned by `heading`.
Vec3 bodyDirection(float h, float d, float heading) {
    float east = -std::cos(d) * std::sin(h);
    float north =
        std::cos(kLatitude) * std::sin(d) - std::sin(kLatitude) * std::cos(d) * std::cos(h);
    float up = std::sin(kLatitude) * std::sin(d) + std::cos(kLatitude) * std::cos(d) * std::cos(h);
    // North is +z and east is -x; the heading turns about +y.
    Vec3 v{-east, up, north};
    float c = std::cos(heading), s = std::sin(heading);
    return glm::normalize(Vec3{v.x * c - v.z * s, v.y, v.x * s + v.z * c});
}

}  // namespace

SkyState skyAt(float hours, float headingDegrees, float moonPhase) {
    if (!std::isfinite(hours)) hours = 12;
    hours = std::fmod(hours, 24.f);
    if (hours < 0) hours += 24;
    if (!std::isfinite(headingDegrees)) headingDegrees = 0;
    moonPhase = std::isfinite(moonPhase) ? std::clamp(moonPhase, 0.f, 1.f) : 1.f;
    const float heading = headingDegrees * kSkyRad;

    SkyState s;
    float hourAngle = (hours - 12) / 24 * 2 * kSkyPi;
    s.sunDirection = bodyDirection(hourAngle, kDeclination, heading);
    // A moon opposite the sun: high in the south at midnight.
    s.moonDirection = bodyDirection(hourAngle + kSkyPi, -kDeclination, heading);
    float elev = std::asin(std::clamp(s.sunDirection.y, -1.f, 1.f)) / kSkyRad;
    s.sunElevation = elev;

    const int n = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));
    const SkyKey* a = &kKeys[0];
    const SkyKey* b = &kKeys[0];
    float t = 0;
    if (elev >= kKeys[n - 1].elevation) {
        a = b = &kKeys[n - 1];
    } else if (elev > kKeys[0].elevation) {
        for (int i = 0; i + 1 < n; ++i)
            if (elev <= kKeys[i + 1].elevation) {
                a = &kKeys[i];
                b = &kKeys[i + 1];
                t = (elev - a->elevation) / (b->elevation - a->elevation);
                break;
            }
    }
    auto mix3 = [t](const Vec3& x, const Vec3& y) { return x + (y - x) * t; };
    auto mixf = [t](float x, float y) { return x + (y - x) * t; };
    s.zenith = mix3(a->zenith, b->zenith);
    s.horizon = mix3(a->horizon, b->horizon);
    s.ambientSky = mix3(a->ambientSky, b->ambientSky);
    s.ambientGround = mix3(a->ambientGround, b->ambientGround);
    s.exposure = mixf(a->exposure, b->exposure);
    s.stars = mixf(a->stars, b->stars);
    s.night = mixf(a->night, b->night);
    Vec3 sun = mix3(a->sun, b->sun);

    // The sun's light fades out as its disk sinks; the moon's takes over as the night comes.
    float sunUp = skySmooth(-2.f, 2.f, elev);
    float moonElev = std::asin(std::clamp(s.moonDirection.y, -1.f, 1.f)) / kSkyRad;
    float moonUp = skySmooth(0.f, 10.f, moonElev);
    Vec3 moonLight = Vec3(0.035f, 0.048f, 0.085f) * (0.25f + 0.75f * moonPhase) * moonUp * s.night;
    if (sunUp > 0) {
        s.keyColor = sun * sunUp;
        s.keyDirection = -s.sunDirection;
    } else {
        s.keyColor = moonLight;
        s.keyDirection = -s.moonDirection;
    }
    s.sunGlow = sun * 0.12f * skySmooth(-8.f, 0.f, elev);
    s.sunDisk = elev > -1.f ? sun * 6.f + Vec3(2.f) * sunUp : Vec3(0);
    s.moonDisk =
        Vec3(1.1f, 1.15f, 1.3f) * (0.3f + 0.7f * moonPhase) * moonUp * std::max(s.night, 0.15f);
    return s;
}

}  // namespace heist
