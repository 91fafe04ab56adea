#pragma once
// ShadowMaps: the depth textures the shadows are read from - one for the sun (or moon), and
// one atlas of four tiles for the spot lights that cast shadows this frame - with the
// framebuffers that draw into them. Both compare depth in hardware with linear filtering, so
// each read is already a 2x2 filtered sample. Needs a current GL context for its whole life.
//
// Each map comes twice: the still geometry's depth, drawn again only when the map's view or
// the still geometry changes, and the live map, a copy of it with this frame's moving casters
// drawn in. A frame without moving casters in a map reads the still one directly.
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

    enum class Map { Sun, Spots };
    /// Binds the still-geometry map for drawing; `clear` clears it whole (the atlas's tiles
    /// are cleared one by one with clearSpotTile).
    void beginStill(Map m, bool clear);
    /// Clears one tile of the still atlas (bound by beginStill(Spots, false)).
    void clearSpotTile(int slot);
    /// Copies the still map into the live one and binds the live one for drawing.
    void beginLive(Map m);
    /// Viewport of one tile of the atlas (slot 0..3).
    void spotViewport(int slot);
    /// The texture to read: the live map when `live`, else the still one.
    unsigned texture(Map m, bool live) const;

private:
    struct Target {
        unsigned tex = 0, fbo = 0;
    };
    static bool make(Target& t, int size);
    static void drop(Target& t);
    Target sunStill_, sunLive_, spotStill_, spotLive_;
    int sunSize_ = 0, spotTile_ = 0;
};

}  // namespace heist
