/*
 * Keeps depth textures in pairs, one pair for the sun and one for a two by two atlas of spot
 * tiles. The still map of a pair holds depth that can stay from frame to frame; the live map is a
 * copy of it with more drawn on top. Stale rectangles tie the two together: clearing still depth
 * or drawing into the live map marks an area, and beginLive() copies just those areas across
 * before handing out the live map. ensure() has to give a map its size before anything is drawn
 * into it.
 */
#include "platform/window/ShadowMaps.h"

#include <epoxy/gl.h>

#include "platform/core/Log.h"

namespace heist {

ShadowMaps::~ShadowMaps() {
    for (Target* t : {&sunStill_, &sunLive_, &spotStill_, &spotLive_}) drop(*t);
}

void ShadowMaps::drop(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.tex) glDeleteTextures(1, &t.tex);
    t = {};
}

// Leaves the new framebuffer bound on success, so callers must bind their own target afterwards.
// On failure the target is already emptied.
bool ShadowMaps::make(Target& t, int size) {
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With compare mode on, a shadow sampler returns the result of the depth test, and linear
    // filtering blends those results instead of raw depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.tex, 0);
    // There is no colour attachment, so colour output and reads are switched off; GL 3.3 could
    // otherwise report the framebuffer as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!ok) {
        Log::warning("a " + std::to_string(size) + " texel shadow map cannot be made: no shadows");
        drop(t);
    }
    return ok;
}

// A size of 0 frees the pair. After a failure the stored size stays 0, so the next call with the
// same non-zero size tries again.
bool ShadowMaps::ensure(int sunSize, int spotTileSize) {
    bool ok = true;
    if (sunSize != sunSize_) {
        drop(sunStill_);
        drop(sunLive_);
        sunSize_ = 0;
        if (sunSize > 0) {
            if (make(sunStill_, sunSize) && make(sunLive_, sunSize)) {
                sunSize_ = sunSize;
                // Rectangles measured in the old size are discarded, then the whole map is marked
                // so the first beginLive() fills the new live texture.
                sunStale_.take();
                sunStale_.add(mapRect(Map::Sun));
            } else {
                drop(sunStill_);
                drop(sunLive_);
                ok = false;
            }
        }
    }
    if (spotTileSize != spotTile_) {
        drop(spotStill_);
        drop(spotLive_);
        spotTile_ = 0;
        if (spotTileSize > 0) {
            if (make(spotStill_, spotTileSize * 2) && make(spotLive_, spotTileSize * 2)) {
                spotTile_ = spotTileSize;
                spotStale_.take();
                spotStale_.add(mapRect(Map::Spots));
            } else {
                drop(spotStill_);
                drop(spotLive_);
                ok = false;
            }
        }
    }
    return ok;
}

void ShadowMaps::beginStill(Map m, bool clear) {
    int size = m == Map::Sun ? sunSize_ : spotTile_ * 2;
    glBindFramebuffer(GL_FRAMEBUFFER, m == Map::Sun ? sunStill_.fbo : spotStill_.fbo);
    glViewport(0, 0, size, size);
    // glClear obeys the depth mask, so it must be on before the clear.
    glDepthMask(GL_TRUE);
    if (clear) {
        glClear(GL_DEPTH_BUFFER_BIT);
        (m == Map::Sun ? sunStale_ : spotStale_).add(mapRect(m));
    }
}

// Expects the still spot map to be bound, as beginStill() leaves it. The scissor is needed because
// glClear ignores the viewport and would wipe all four tiles.
void ShadowMaps::clearSpotTile(int slot) {
    glEnable(GL_SCISSOR_TEST);
    glScissor((slot % 2) * spotTile_, (slot / 2) * spotTile_, spotTile_, spotTile_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    spotStale_.add(spotTile(slot));
}

void ShadowMaps::beginLive(Map m) {
    int size = m == Map::Sun ? sunSize_ : spotTile_ * 2;
    const Target& still = m == Map::Sun ? sunStill_ : spotStill_;
    const Target& live = m == Map::Sun ? sunLive_ : spotLive_;
    std::vector<TexelRect> stale = (m == Map::Sun ? sunStale_ : spotStale_).take();
    if (!stale.empty()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, still.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, live.fbo);
        for (const TexelRect& r : stale)
            glBlitFramebuffer(r.x0, r.y0, r.x1, r.y1, r.x0, r.y0, r.x1, r.y1, GL_DEPTH_BUFFER_BIT,
                              GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, live.fbo);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
}

// What was drawn here must be overwritten from the still map next time, or moving casters would
// leave trails.
void ShadowMaps::drewLive(Map m, const TexelRect& r) {
    (m == Map::Sun ? sunStale_ : spotStale_).add(intersect(r, mapRect(m)));
}

TexelRect ShadowMaps::mapRect(Map m) const {
    int size = m == Map::Sun ? sunSize_ : spotTile_ * 2;
    return {0, 0, size, size};
}

// Slots 0 to 3 run row by row: with 512 texel tiles, slot 2 gives x 0 and y 512, so {0, 512, 512,
// 1024}.
TexelRect ShadowMaps::spotTile(int slot) const {
    int x = (slot % 2) * spotTile_, y = (slot / 2) * spotTile_;
    return {x, y, x + spotTile_, y + spotTile_};
}

void ShadowMaps::spotViewport(int slot) {
    glViewport((slot % 2) * spotTile_, (slot / 2) * spotTile_, spotTile_, spotTile_);
}

unsigned ShadowMaps::texture(Map m, bool live) const {
    if (m == Map::Sun) return live ? sunLive_.tex : sunStill_.tex;
    return live ? spotLive_.tex : spotStill_.tex;
}

}  // namespace heist
