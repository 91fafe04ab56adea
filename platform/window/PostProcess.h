#pragma once
// PostProcess: where the scene is drawn and how it reaches the screen, by anti-aliasing mode.
//   None         the scene is drawn straight into the output framebuffer: no extra cost.
//   PostFilter   into a colour texture of the screen's size, then one full-screen pass
//                smooths jagged edges (found by contrast in luma) into the output.
//   Multisample  into a four-sample framebuffer, resolved into the colour texture and copied
//                to the output.
// The output framebuffer is whatever was bound when begin() ran (the window, or an
// off-screen target for screenshots). Debug shapes are drawn between begin() and present(),
// so they keep the scene's depth; the UI is drawn after present(), straight on the output.
#include "platform/render/RenderQuality.h"
#include "platform/window/GlShader.h"

namespace heist {

class PostProcess {
public:
    PostProcess();
    ~PostProcess();
    PostProcess(const PostProcess&) = delete;
    PostProcess& operator=(const PostProcess&) = delete;

    /// Binds the framebuffer the scene goes to, making targets of this size as needed. A mode
    /// the driver refuses falls back to None (logged once).
    void begin(AntiAliasing mode, int width, int height);
    /// Puts the scene on the output. Returns the draw calls issued (0 or 1).
    int present();
    /// The mode begin() settled on.
    AntiAliasing mode() const { return active_; }
    /// True when, in `mode`, the scene is to leave each pixel's luma (of its display colour,
    /// weights 0.299, 0.587, 0.114) in the alpha channel for the edge filter to read.
    bool lumaInAlpha(AntiAliasing mode) const;

private:
    bool makeTargets(AntiAliasing mode, int w, int h);
    void dropTargets();
    GlShader fxaa_, copy_;
    unsigned vao_ = 0;
    unsigned colorTex_ = 0, depthRb_ = 0, fbo_ = 0;   // single-sample
    unsigned msColor_ = 0, msDepth_ = 0, msFbo_ = 0;  // four samples
    int w_ = 0, h_ = 0;
    AntiAliasing made_ = AntiAliasing::None, active_ = AntiAliasing::None;
    int output_ = 0;
    bool refused_[3] = {false, false, false};
    bool lumaInAlpha_ = false;  // the edge filter reads luma from alpha (the driver gathers)
};

}  // namespace heist
