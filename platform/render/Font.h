#pragma once
// Font: a TrueType face baked into glyph atlases, one per pixel size, and the text layout the
// UI renderer draws with. No graphics API here: atlases are 8-bit coverage bitmaps a renderer
// uploads once (see FontSize::version).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace heist {

/// One glyph placed on screen: pixel rectangle (origin bottom-left) and atlas coordinates
/// (0..1, t down from the atlas's top row).
struct GlyphQuad {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
};

/// The atlas of one pixel size.
struct FontSize {
    int pixels = 0;
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<std::uint8_t> coverage;          ///< atlasWidth x atlasHeight, top row first
    float ascent = 0, descent = 0, lineGap = 0;  ///< pixels; descent is negative
    float lineHeight() const { return ascent - descent + lineGap; }
    /// Opaque per-glyph packing data (stb_truetype's packed characters).
    std::vector<std::uint8_t> packed;
    std::map<std::uint32_t, int> glyphIndex;  ///< code point -> slot in `packed`
    /// Atlas coordinates of a small solid patch (full coverage), so plain rectangles can be
    /// drawn from the atlas without switching textures; negative when the atlas has none.
    float solidS = -1, solidT = -1;
};

enum class HAlign { Left, Center, Right };
/// Where a block of text sits in its rectangle's height: centred, or hanging from the top
/// (immediate-mode GUI labels, whose text is anchored top-left).
enum class VAlign { Middle, Top };

class Font {
public:
    /// Loads a TrueType file; false with `error` set when it cannot be read or parsed.
    bool load(const std::string& path, std::string& error);
    bool loaded() const { return !ttf_.empty(); }

    /// The atlas for text `pixels` high (em size), baked on first use. Sizes above the largest
    /// baked size reuse it scaled (see scaleFor).
    const FontSize& size(float pixels);
    /// Factor from size(pixels) glyph metrics to the requested pixels.
    static float scaleFor(float pixels);
    static int bakedPixels(float pixels);

    /// Width in pixels of one line of text (no wrapping).
    float measure(std::string_view text, float pixels);
    /// Lays `text` out inside a rectangle (pixels, origin bottom-left): words wrap at the
    /// rectangle's width, '\n' breaks lines, lines are aligned horizontally and the block is
    /// centred vertically (or starts at the top). Text that does not fit overflows the
    /// rectangle rather than vanish: downwards when it starts at the top.
    void layout(std::string_view text, float pixels, float x, float y, float w, float h,
                HAlign align, std::vector<GlyphQuad>& out, VAlign valign = VAlign::Middle);

    /// The DejaVu Sans face of the system, loaded once; null when missing.
    static Font* defaultFont();

private:
    struct Line {
        std::size_t begin, end;  // byte range in the text
        float width;
    };
    float advance(const FontSize& fs, std::uint32_t cp) const;
    std::vector<std::uint8_t> ttf_;
    std::vector<std::uint8_t> info_;  // stbtt_fontinfo
    std::map<int, std::unique_ptr<FontSize>> sizes_;
};

/// Decodes one UTF-8 code point at `i`, advancing it; malformed bytes give U+FFFD.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i);

}  // namespace heist
