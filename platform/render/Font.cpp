/*
 * Bakes a TrueType face into one coverage atlas per pixel size with stb_truetype, and turns UTF-8
 * text into quads that sample those atlases. load has to succeed first; size then bakes on demand
 * and keeps the result, and measure and layout both take their metrics from it. Metrics are stored
 * at the baked size and multiplied by scaleFor. Baked glyphs have y running down while the screen
 * has y running up, so layout flips them.
 */
#include "platform/render/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"

namespace heist {

namespace {
constexpr int kMinPixels = 6;
constexpr int kMaxPixels = 128;  // larger text scales this atlas (a 2048 square holds it)

struct Range {
    int first, count;
};
// Printable ASCII, Latin-1, typographic punctuation and the euro sign.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2013, 20}, {0x20AC, 1}};

// Code points outside the baked ranges fall back to '?'. The result is null only when the size
// holds no glyphs at all, as when its atlas did not fit.
const stbtt_packedchar* glyph(const FontSize& fs, std::uint32_t cp) {
    auto it = fs.glyphIndex.find(cp);
    if (it == fs.glyphIndex.end()) it = fs.glyphIndex.find('?');
    if (it == fs.glyphIndex.end()) return nullptr;
    return reinterpret_cast<const stbtt_packedchar*>(fs.packed.data()) + it->second;
}
}  // namespace

// Needs i < s.size(). A malformed sequence advances i by a single byte, so a caller's loop always
// moves on and decoding resumes at the very next byte.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte tell how many bytes follow: 0xE2 >> 4 is 14, so two. A stray
    // continuation byte such as 0x80 matches no pattern and gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra == 0) {
        ++i;
        return c;
    }
    // i + extra is the index of the sequence's last byte, so a sequence cut short by the end of
    // the text is refused before it is read.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's 5, 4 or 3 payload bits. For E2 82 AC, cp goes 0x2, 0x82,
    // 0x20AC, which is the euro sign.
    std::uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

bool Font::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "font " + path + " cannot be opened";
        return false;
    }
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    info_.assign(sizeof(stbtt_fontinfo), 0);
    auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
    int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info, data.data(), offset)) {
        error = "font " + path + " is not a TrueType font";
        info_.clear();
        return false;
    }
    ttf_ = std::move(data);
    // stbtt_fontinfo points into the file bytes; they moved, so initialise again on the new home.
    stbtt_InitFont(info, ttf_.data(), offset);
    // Atlases of the previous face go, and with them every FontSize reference handed out by
    // size().
    sizes_.clear();
    return true;
}

int Font::bakedPixels(float pixels) {
    int px = static_cast<int>(std::lround(pixels));
    return std::clamp(px, kMinPixels, kMaxPixels);
}

// Only requests above the baked size are scaled: 200 bakes at 128 and gives 1.5625, while 3 bakes
// at 6 and stays at 1, so it is drawn larger than asked.
float Font::scaleFor(float pixels) {
    float baked = static_cast<float>(bakedPixels(pixels));
    return pixels > baked ? pixels / baked : 1.f;
}

const FontSize& Font::size(float pixels) {
    int px = bakedPixels(pixels);
    auto& slot = sizes_[px];
    if (slot) return *slot;
    // The slot is filled before baking, so a failed size is remembered as an empty FontSize and is
    // neither retried nor logged again. The unique_ptr keeps returned references valid while more
    // sizes are added.
    slot = std::make_unique<FontSize>();
    FontSize& fs = *slot;
    fs.pixels = px;
    if (ttf_.empty()) return fs;
    auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
    float scale = stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(px));
    int asc, desc, gap;
    stbtt_GetFontVMetrics(info, &asc, &desc, &gap);
    fs.ascent = static_cast<float>(asc) * scale;
    fs.descent = static_cast<float>(desc) * scale;
    fs.lineGap = static_cast<float>(gap) * scale;

    int total = 0;
    for (const Range& r : kRanges) total += r.count;
    std::vector<stbtt_packedchar> chars(static_cast<std::size_t>(total));
    // Tries squares of 256, 512, 1024 and 2048 until everything packs. The bitmap is zeroed on
    // each round because a failed try may leave glyphs in it.
    for (int side = 256; side <= 2048; side *= 2) {
        int w = side, h = side;
        fs.coverage.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, fs.coverage.data(), w, h, 0, 1, nullptr)) break;
        stbtt_PackSetOversampling(&pc, px < 40 ? 2 : 1, 1);
        std::vector<stbtt_pack_range> ranges;
        int at = 0;
        for (const Range& r : kRanges) {
            stbtt_pack_range pr{};
            // STBTT_POINT_SIZE makes the size an em size, matching the em scale used for the
            // ascent and descent above; a plain number would mean ascent to descent.
            pr.font_size = STBTT_POINT_SIZE(static_cast<float>(px));
            pr.first_unicode_codepoint_in_range = r.first;
            pr.num_chars = r.count;
            pr.chardata_for_range = chars.data() + at;
            at += r.count;
            ranges.push_back(pr);
        }
        int ok = stbtt_PackFontRanges(&pc, ttf_.data(), 0, ranges.data(),
                                      static_cast<int>(ranges.size()));
        stbtt_PackEnd(&pc);
        if (ok) {
            fs.atlasWidth = w;
            fs.atlasHeight = h;
            break;
        }
    }
    if (fs.atlasWidth == 0) {
        Log::error("font atlas for " + std::to_string(px) +
                   " px does not fit in 2048x2048; text of that size is not drawn");
        fs.coverage.clear();
        return fs;
    }
    fs.packed.resize(chars.size() * sizeof(stbtt_packedchar));
    std::memcpy(fs.packed.data(), chars.data(), fs.packed.size());
    // Slots are numbered in the same range order as the packing, so the space gets 0 and the euro
    // sign 211.
    int at = 0;
    for (const Range& r : kRanges)
        for (int k = 0; k < r.count; ++k)
            fs.glyphIndex[static_cast<std::uint32_t>(r.first + k)] = at++;
    // The packer fills from the top-left, so the bottom-right corner is nearly always free: a
    // 4x4 solid patch there (sampled at its centre, clear of filtering) serves rectangles.
    const int w = fs.atlasWidth, h = fs.atlasHeight;
    // A 6x6 corner is tested though only 4x4 is filled, which leaves two clear texels between the
    // patch and any glyph.
    bool free = true;
    for (int y = h - 6; y < h && free; ++y)
        for (int x = w - 6; x < w && free; ++x)
            free = fs.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x)] == 0;
    if (free) {
        for (int y = h - 4; y < h; ++y)
            for (int x = w - 4; x < w; ++x)
                fs.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                            static_cast<std::size_t>(x)] = 255;
        // Two texels in from the edge is the middle of the patch, 254 / 256 in the smallest atlas.
        // When the corner is taken, solidS and solidT stay at -1.
        fs.solidS = (static_cast<float>(w) - 2) / static_cast<float>(w);
        fs.solidT = (static_cast<float>(h) - 2) / static_cast<float>(h);
    }
    return fs;
}

float Font::advance(const FontSize& fs, std::uint32_t cp) const {
    const stbtt_packedchar* g = glyph(fs, cp);
    return g ? g->xadvance : 0.f;
}

float Font::measure(std::string_view text, float pixels) {
    const FontSize& fs = size(pixels);
    float s = scaleFor(pixels), w = 0, best = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = nextCodePoint(text, i);
        if (cp == '\n') {
            best = std::max(best, w);
            w = 0;
            continue;
        }
        w += advance(fs, cp) * s;
    }
    return std::max(best, w);
}

void Font::layout(std::string_view text, float pixels, float x, float y, float w, float h,
                  HAlign align, std::vector<GlyphQuad>& out, VAlign valign) {
    const FontSize& fs = size(pixels);
    if (fs.atlasWidth == 0 || text.empty()) return;
    float s = scaleFor(pixels);

    // Break into lines: at '\n', and before a word that would cross the right edge.
    std::vector<Line> lines;
    std::size_t lineBegin = 0, lastSpace = std::string_view::npos;
    float width = 0, widthAtSpace = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t at = i;
        std::uint32_t cp = nextCodePoint(text, i);
        if (cp == '\n') {
            lines.push_back({lineBegin, at, width});
            lineBegin = i;
            width = 0;
            lastSpace = std::string_view::npos;
            continue;
        }
        float adv = advance(fs, cp) * s;
        if (cp == ' ') {
            lastSpace = at;
            widthAtSpace = width;
        } else if (width + adv > w + 0.5f && lastSpace != std::string_view::npos && w > 0) {
            lines.push_back({lineBegin, lastSpace, widthAtSpace});
            lineBegin = lastSpace + 1;
            lastSpace = std::string_view::npos;
            // Re-measure what moved to the new line.
            width = 0;
            for (std::size_t k = lineBegin; k < at;)
                width += advance(fs, nextCodePoint(text, k)) * s;
        }
        width += adv;
    }
    lines.push_back({lineBegin, text.size(), width});

    float lineH = fs.lineHeight() * s;
    // The gap counts between lines only, so the one after the last line is taken off before
    // centring.
    float blockH = lineH * static_cast<float>(lines.size()) - fs.lineGap * s;
    // The block centred vertically, or hanging from the rectangle's top edge.
    float top = valign == VAlign::Top ? y + h : y + h * 0.5f + blockH * 0.5f;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& L = lines[li];
        float lx = align == HAlign::Left    ? x
                   : align == HAlign::Right ? x + w - L.width
                                            : x + (w - L.width) * 0.5f;
        float baseline = top - fs.ascent * s - lineH * static_cast<float>(li);
        float penX = 0, penY = 0;  // in baked pixels, y down
        for (std::size_t i = L.begin; i < L.end;) {
            std::uint32_t cp = nextCodePoint(text, i);
            auto it = fs.glyphIndex.find(cp);
            if (it == fs.glyphIndex.end()) it = fs.glyphIndex.find('?');
            if (it == fs.glyphIndex.end()) continue;
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(reinterpret_cast<const stbtt_packedchar*>(fs.packed.data()),
                                fs.atlasWidth, fs.atlasHeight, it->second, &penX, &penY, &q, 0);
            // The skip comes after stbtt_GetPackedQuad has moved the pen, so a space still takes
            // up its width.
            if (cp == ' ' || q.x1 <= q.x0) continue;
            // q.y1 is the glyph's lower edge in y-down terms, so it becomes the quad's bottom y0
            // and is paired with t1.
            out.push_back({lx + q.x0 * s, baseline - q.y1 * s, lx + q.x1 * s, baseline - q.y0 * s,
                           q.s0, q.t0, q.s1, q.t1});
        }
    }
}

Font* Font::defaultFont() {
    static std::unique_ptr<Font> font;
    // Set before the attempt, so a missing font is searched for and logged once per process.
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto f = std::make_unique<Font>();
        std::string error;
        for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
            if (f->load(p, error)) {
                font = std::move(f);
                break;
            }
        if (!font) Log::error("no UI font: " + error + "; install fonts-dejavu-core");
    }
    return font.get();
}

}  // namespace heist
