#pragma once
// ShadowMaps: the depth textures the shadows are read from - one for the sun (or moon), and
// one atlas of four tiles for the spot lights that cast shadows this frame - with the
// framebuffers that draw into them. Both compare depth in hardware with linear filtering, so
// each read is already a 2x2 filtered sample. Needs a current GL context for its whole life.
namespace heist {

class ShadowMaps {
public:
    ShadowMaps() = default;
    ~ShadowMaps();
    ShadowMaps(const ShadowMaps&) = delete;
    ShadowMaps& operator=(const ShadowMaps&) = delete;

    /// (Re)makes the maps at these sizes (texels a side; 0 drops a map). False when the driver
    /// refuses (then that map stays off).
    bool ensure(int sunSize, int spotTileSize);

    int sunSize() const { return sunSize_; }
    int spotTileSize() const { return spotTile_; }
    unsigned sunTexture() const { return sunTex_; }
    unsigned spotTexture() const { return spotTex_; }

    /// Binds the sun's map for drawing and clears it.
    void beginSun();
    /// Binds the spot atlas for drawing; clears the whole atlas.
    void beginSpots();
    /// Viewport of one tile of the atlas (slot 0..3).
    void spotViewport(int slot);

private:
    static bool make(unsigned& tex, unsigned& fbo, int size);
    static void drop(unsigned& tex, unsigned& fbo);
    unsigned sunTex_ = 0, sunFbo_ = 0, spotTex_ = 0, spotFbo_ = 0;
    int sunSize_ = 0, spotTile_ = 0;
};

}  // namespace heist
