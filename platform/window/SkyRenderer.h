#pragma once
// SkyRenderer: the sky dome, drawn after the opaque meshes over every pixel they left empty
// (at the far plane, depth test on): the gradient of the hour from horizon to zenith with the
// haze round the sun (the very colours the fog fades to), the sun's disk, the moon and the
// stars at night. Without an Environment it paints the flat fog or background colour through
// the same tone mapping, so fogged meshes still melt into it.
#include "platform/core/Math.h"
#include "platform/render/SkyModel.h"
#include "platform/window/GlShader.h"

namespace heist {

class SkyRenderer {
public:
    SkyRenderer();
    ~SkyRenderer();
    SkyRenderer(const SkyRenderer&) = delete;
    SkyRenderer& operator=(const SkyRenderer&) = delete;

    bool ready() const { return ready_; }
    /// Draws the dome. `sky` null: a flat `flatColor` (linear). Needs the "Frame" block bound.
    /// Returns the draw calls issued.
    int draw(const Mat4& viewProj, const Vec3& eye, const SkyState* sky, const Vec3& flatColor);

private:
    GlShader shader_;
    unsigned vao_ = 0;
    bool ready_ = false;
};

}  // namespace heist
