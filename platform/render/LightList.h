#pragma once
// LightList: the frame's point and spot lights, and which of them each surface takes.
//
// Every frame the renderer gathers the running lights that can light something in view
// (gatherLights: at most kMaxFrameLights, the nearest to the camera first). Each mesh drawn
// on its own then gets a list of the few lights nearest to it that reach it (pickLights, at
// least 8 at the default quality); still meshes merged per area take theirs per patch of
// ground instead (LightGrid), since a merged batch spans a whole block of the town.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace heist {

class Engine;

/// Lights the renderer holds for one frame, nearest to the camera first.
inline constexpr int kMaxFrameLights = 64;
/// Longest light list a surface takes.
inline constexpr int kMaxLightsPerSurface = 8;

struct FrameLight {
    Vec3 position{0, 0, 0};
    float range = 1;          ///< world units, above 0
    Vec3 color{0, 0, 0};      ///< linear, intensity included
    Vec3 direction{0, 0, 1};  ///< spot lights: unit, the way the light travels
    float cosOuter = -1;      ///< spot cone's half-angle cosine; -1 for a point light
    float cosInner = -1;
    bool spot = false;
    bool castShadows = false;
    /// Spot shadow map it uses this frame, -1 for none. A light with a map is in no
    /// surface's list (pickLights, LightGrid): the renderer lights with it on its own.
    int shadowSlot = -1;
    /// The component it comes from (identity across frames only, never dereferenced).
    const void* source = nullptr;
};

/// The planes of a view-projection matrix, for culling.
struct ViewVolume {
    Vec4 planes[6];
    explicit ViewVolume(const Mat4& viewProj);
    bool outsideSphere(const Vec3& c, float r) const;
    bool outsideBox(const Vec3& lo, const Vec3& hi) const;
};

/// True when the light can reach some point of the sphere (cone and range for spots).
bool lightReaches(const FrameLight& l, const Vec3& center, float radius);

/// Collects the running PointLight and SpotLight components of `engine` that reach into
/// `view` within `maxDistance` of `eye`: the nearest kMaxFrameLights, nearest first. `night`
/// (0..1) dims the night-only ones; lights that end up dark are left out.
void gatherLights(const Engine& engine, const ViewVolume& view, const Vec3& eye, float maxDistance,
                  float night, std::vector<FrameLight>& out);

/// Picks up to `maxCount` lights of `lights` that reach the sphere, nearest to its centre
/// first (distance from the sphere to the light's position; ties keep the list's order).
/// Writes their indices to `out` and returns how many.
int pickLights(const std::vector<FrameLight>& lights, const Vec3& center, float radius,
               int maxCount, int* out);

/// Light lists of a square grid on the ground plane round the camera: each cell lists the
/// lights that reach the cell's column (all heights), nearest to the cell's middle first.
class LightGrid {
public:
    /// Edge of a cell, world units.
    float cellSize = 8;

    /// Lays a grid of cells over the square of `halfExtent` round `eye` (xz) and fills it.
    void build(const std::vector<FrameLight>& lights, const Vec3& eye, float halfExtent,
               int maxPerCell);
    int width() const { return w_; }
    int depth() const { return d_; }
    /// World x and z of the grid's first corner.
    Vec2 origin() const { return origin_; }
    /// kMaxLightsPerSurface light indices per cell, rows along x; unused entries are 255.
    const std::vector<std::uint8_t>& cells() const { return cells_; }
    /// The lights of the cell under a world point (xz), as pickLights writes them.
    int lightsAt(const Vec3& p, int* out) const;

private:
    int w_ = 0, d_ = 0;
    Vec2 origin_{0, 0};
    std::vector<std::uint8_t> cells_;
    std::vector<float> dist_;  // per entry, distance of the light to the cell's middle
};

}  // namespace heist
