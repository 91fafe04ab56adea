#pragma once
// ShadowMaps: the depth textures the shadows are read from - one for the sun (or moon), and
// one atlas of four tiles for the spot lights that cast shadows this frame - with the
// framebuffers that draw into them. Both compare depth in hardware with linear filtering, so
// each read is already a 2x2 filtered sample. Needs a current GL context for its whole life.
//
// Each map comes twice: the still geometry's depth, drawn again only when the map's view or
// the still geometry changes, and the live map, a copy of it with this frame's moving casters
// drawn in. A frame without moving casters in a map reads the still one directly. The live
// map is not copied whole each frame: only the texels where it may differ from the still one
// (what moving casters drew since, or where the still one was drawn again) are copied back.
#include "platform/render/ShadowRegion.h"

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
    /// Makes the live map equal to the still one again where it may differ and binds the live
    /// one for drawing.
    void beginLive(Map m);
    /// Marks texels of the live map drawn into since beginLive (they are restored next time).
    /// The caller keeps its drawing inside them (the scissor).
    void drewLive(Map m, const TexelRect& r);
    /// Viewport of one tile of the atlas (slot 0..3).
    void spotViewport(int slot);
    /// Texels of a whole map, and of one tile of the atlas (slot 0..3).
    TexelRect mapRect(Map m) const;
    TexelRect spotTile(int slot) const;
    /// The texture to read: the live map when `live`, else the still one.
    unsigned texture(Map m, bool live) const;

private:
    struct Target {
        unsigned tex = 0, fbo = 0;
    };
    static bool make(Target& t, int size);
    static void drop(Target& t);
    Target sunStill_, sunLive_, spotStill_, spotLive_;
    StaleRegion sunStale_, spotStale_;  // where each live map may differ from its still one
    int sunSize_ = 0, spotTile_ = 0;
};

}  // namespace heist
