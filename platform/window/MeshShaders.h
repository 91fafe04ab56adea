#pragma once
// MeshShaders: the programs that draw meshes, built on first use per variant.
//
// One lighting model for every mesh: light is added up in linear space per pixel - the key
// light (sun or moon) with its filtered shadow map, up to eight point and spot lights with
// their soft cone edges (a few with shadow maps), ambient light from sky and ground, a little
// shine where the material asks for it, and the surface's own emitted light - then the fog
// blends towards the sky's colour behind the surface, and the sum is exposed, tone mapped
// (a filmic curve that rolls highlights off instead of clipping them) and encoded as sRGB.
//
// Meshes drawn one by one (instanced) carry their own light list per instance; merged still
// meshes read theirs per pixel from a grid on the ground plane (LightGrid). Frame-wide values
// live in one uniform block ("Frame", binding 0; FrameUniforms below mirrors its layout).
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/LightList.h"
#include "platform/window/GlShader.h"

namespace heist {

/// What a program is for.
enum class MeshPath {
    Instanced,   ///< per-instance attributes (DrawInstance)
    Merged,      ///< world-space vertices of merged still meshes (StaticVertex)
    Depth,       ///< shadow maps: instanced positions only
    MergedDepth  ///< shadow maps: merged positions only
};

struct MeshVariant {
    MeshPath path = MeshPath::Instanced;
    bool textured = false;
    bool normalMapped = false;
    bool boxMapped = false;  ///< instanced only: pictures laid on by face
    bool operator<(const MeshVariant& o) const;
};

/// Shader-wide choices that follow the quality level; changing them rebuilds every program.
struct MeshShaderOptions {
    int sunShadowTaps = 0;   ///< 0: no sun shadows; else 1, 4 or 9
    int spotShadows = 0;     ///< spot shadow maps in use (0..4)
    int spotShadowTaps = 1;  ///< 1 or 4
    int lightsPerSurface = 8;
    bool operator==(const MeshShaderOptions&) const = default;
};

/// std140 layout of the "Frame" block.
struct FrameUniforms {
    float viewProj[16];
    float sunShadow[16];
    float spotShadow[4][16];
    float cameraPos[4];
    float keyDir[4];  ///< xyz the way light travels; w 1 when the sun's map is used
    float keyColor[4];
    float ambientSky[4];
    float ambientGround[4];
    float zenith[4];
    float horizon[4];  ///< w: 1 when the fog takes the sky's colour, 0 for flat fog
    float sunGlow[4];
    float sunDir[4];        ///< towards the sun
    float fog[4];           ///< mode (0 off, 1 linear, 2 exp, 3 exp2), start, end, density
    float fogColor[4];      ///< flat fog colour, linear
    float shadowParams[4];  ///< sun texel (map uv), normal offset (world), spot texel (atlas uv),
                            ///< exposure
    float shadowFade[4];    ///< sun shadow fade start, end (world distance from the camera)
    float grid[4];          ///< grid origin x, z, 1 / cell size, unused
    float gridSize[4];      ///< cells along x, along z
    float lightPos[kMaxFrameLights][4];    ///< xyz, range
    float lightColor[kMaxFrameLights][4];  ///< rgb, shadow slot (-1 none)
    float lightDir[kMaxFrameLights][4];    ///< xyz, cos of the outer half-angle (-2 for points)
    float lightCone[kMaxFrameLights][4];   ///< cos of the inner half-angle
    float spotLights[4];                   ///< per spot shadow slot, the index of its light
    /// Per spot shadow slot, its light's lightPos, lightColor, lightDir and lightCone again.
    float spotPos[4][4];
    float spotColor[4][4];
    float spotDir[4][4];
    float spotCone[4][4];
    float output[4];  ///< x: 1 when opaque surfaces and the sky write their luma to alpha
};

/// GLSL of the "Frame" block and of the sky colour and display functions, for other programs
/// that read the frame (the sky dome).
const char* meshFrameBlock();
const char* meshSkyFunctions();

class MeshShaders {
public:
    MeshShaders();
    ~MeshShaders();
    MeshShaders(const MeshShaders&) = delete;
    MeshShaders& operator=(const MeshShaders&) = delete;

    /// Chooses the programs of these options; those of earlier options are kept (the number
    /// of spot shadow maps in use changes as the camera walks, and a rebuild costs frames).
    void setOptions(const MeshShaderOptions& o);
    /// The program of a variant, built on first use; null when it does not build (logged once).
    const GlShader* get(const MeshVariant& v);
    /// Uploads the frame's values and binds the block.
    void setFrame(const FrameUniforms& f);
    /// Overwrites the view-projection matrix of the block (view models use another).
    void setViewProj(const Mat4& m);

    // Texture units the programs read.
    static constexpr int kColorUnit = 0;
    static constexpr int kNormalUnit = 1;
    static constexpr int kSunShadowUnit = 2;
    static constexpr int kSpotShadowUnit = 3;
    static constexpr int kLightGridUnit = 4;

private:
    struct ProgramSet {
        MeshShaderOptions options;
        std::map<MeshVariant, std::unique_ptr<GlShader>> programs;
        std::map<MeshVariant, bool> failed;
    };
    std::vector<ProgramSet> sets_;
    std::size_t current_ = 0;
    unsigned ubo_ = 0;
};

}  // namespace heist
