#include "platform/window/ShadowMaps.h"

#include <epoxy/gl.h>

#include "platform/core/Log.h"

namespace heist {

ShadowMaps::~ShadowMaps() {
    drop(sunTex_, sunFbo_);
    drop(spotTex_, spotFbo_);
}

void ShadowMaps::drop(unsigned& tex, unsigned& fbo) {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (tex) glDeleteTextures(1, &tex);
    tex = fbo = 0;
}

bool ShadowMaps::make(unsigned& tex, unsigned& fbo, int size) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!ok) {
        Log::warning("a " + std::to_string(size) + " texel shadow map cannot be made: no shadows");
        drop(tex, fbo);
    }
    return ok;
}

bool ShadowMaps::ensure(int sunSize, int spotTileSize) {
    bool ok = true;
    if (sunSize != sunSize_) {
        drop(sunTex_, sunFbo_);
        sunSize_ = 0;
        if (sunSize > 0) {
            if (make(sunTex_, sunFbo_, sunSize))
                sunSize_ = sunSize;
            else
                ok = false;
        }
    }
    if (spotTileSize != spotTile_) {
        drop(spotTex_, spotFbo_);
        spotTile_ = 0;
        if (spotTileSize > 0) {
            if (make(spotTex_, spotFbo_, spotTileSize * 2))
                spotTile_ = spotTileSize;
            else
                ok = false;
        }
    }
    return ok;
}

void ShadowMaps::beginSun() {
    glBindFramebuffer(GL_FRAMEBUFFER, sunFbo_);
    glViewport(0, 0, sunSize_, sunSize_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMaps::beginSpots() {
    glBindFramebuffer(GL_FRAMEBUFFER, spotFbo_);
    glViewport(0, 0, spotTile_ * 2, spotTile_ * 2);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMaps::spotViewport(int slot) {
    glViewport((slot % 2) * spotTile_, (slot / 2) * spotTile_, spotTile_, spotTile_);
}

}  // namespace heist
