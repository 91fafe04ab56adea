// The funnel's bar chart, drawn into a picture of our own and written as PNG.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "analytics/MissionFunnel.h"
#include "platform/render/Font.h"

namespace heist {

namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr int kWidth = 1000;
constexpr int kHeight = 560;
constexpr Rgb kBackground{250, 250, 247};
constexpr Rgb kInk{40, 44, 52};
constexpr Rgb kGrid{221, 223, 226};
// Started, won, time-up, failed.
constexpr Rgb kSeries[] = {{127, 140, 157}, {46, 155, 79}, {230, 154, 40}, {200, 69, 58}};
// Shares its order with `kSeries` and with the `values` array in the drawing loop, because one
// index selects the name, colour and count.
constexpr const char* kSeriesNames[] = {"started", "won", "time-up", "failed"};

// An RGB image held as rows from the top, three bytes per pixel without padding. Shapes and text
// both end in put(), which drops pixels outside the image, so callers may draw past the edges.
class Canvas {
public:
    Canvas() : pixels_(static_cast<std::size_t>(kWidth * kHeight * 3)) {
        fill(0, 0, kWidth, kHeight, kBackground);
    }

    /// Fills [x0, x1) x [y0, y1), y down from the top.
    void fill(int x0, int y0, int x1, int y1, Rgb c) {
        // Clamping both ends makes a rectangle outside the image, or one with its ends reversed,
        // draw nothing.
        x0 = std::clamp(x0, 0, kWidth);
        x1 = std::clamp(x1, 0, kWidth);
        y0 = std::clamp(y0, 0, kHeight);
        y1 = std::clamp(y1, 0, kHeight);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) put(x, y, c, 1.0f);
    }

    /// One line of text in the box [x, x + w) whose vertical middle is `midY` (y down).
    void text(const std::string& s, float pixels, int x, int midY, int w, HAlign align, Rgb c) {
        Font* font = Font::defaultFont();
        // Without a font the labels are left out and the rest of the chart is still drawn.
        if (!font || s.empty()) return;
        std::vector<GlyphQuad> quads;
        // The layout's origin is bottom-left: flip the box into its space.
        const float boxH = pixels * 2;
        // The box is twice the text size and centred on the line: 22 pixel text at midY 30 gets a
        // box from 508 to 552, whose middle 530 is 560 - 30.
        font->layout(s, pixels, static_cast<float>(x),
                     static_cast<float>(kHeight - midY) - boxH / 2, static_cast<float>(w), boxH,
                     align, quads);
        const FontSize& fs = font->size(pixels);
        for (const GlyphQuad& q : quads) {
            // Rounding outwards includes the pixels that the glyph's edges cover only in part.
            const int px0 = static_cast<int>(std::floor(q.x0)),
                      px1 = static_cast<int>(std::ceil(q.x1));
            const int top = kHeight - static_cast<int>(std::ceil(q.y1));
            const int bottom = kHeight - static_cast<int>(std::floor(q.y0));
            for (int y = top; y < bottom; ++y) {
                // Samples at the pixel's centre, turned back into the layout's upward axis. `v` is
                // 0 at the quad's upper edge and 1 at its lower one, matching t0 and t1.
                const float v = (static_cast<float>(kHeight - y) - 0.5f - q.y1) / (q.y0 - q.y1);
                const float t = q.t0 + v * (q.t1 - q.t0);
                for (int x = px0; x < px1; ++x) {
                    const float u = (static_cast<float>(x) + 0.5f - q.x0) / (q.x1 - q.x0);
                    const float sc = q.s0 + u * (q.s1 - q.s0);
                    // Pixels added by the outward rounding can fall just outside the quad, so the
                    // texel index is clamped to stay inside the atlas.
                    const int ax =
                        std::clamp(static_cast<int>(sc * static_cast<float>(fs.atlasWidth)), 0,
                                   fs.atlasWidth - 1);
                    const int ay =
                        std::clamp(static_cast<int>(t * static_cast<float>(fs.atlasHeight)), 0,
                                   fs.atlasHeight - 1);
                    const std::uint8_t cov =
                        fs.coverage[static_cast<std::size_t>(ay) *
                                        static_cast<std::size_t>(fs.atlasWidth) +
                                    static_cast<std::size_t>(ax)];
                    // Coverage serves as opacity, which blends the glyph's soft edges into what is
                    // already drawn.
                    if (cov > 0) put(x, y, c, static_cast<float>(cov) / 255.0f);
                }
            }
        }
    }

    bool save(const std::string& path) const {
        return stbi_write_png(path.c_str(), kWidth, kHeight, 3, pixels_.data(), kWidth * 3) != 0;
    }

private:
    void put(int x, int y, Rgb c, float alpha) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        std::uint8_t* p =
            &pixels_[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3];
        const std::uint8_t channels[3] = {c.r, c.g, c.b};
        // Moves each channel towards the new colour by `alpha`: from 250 to 40 at 0.5 gives 145.
        // The difference is computed as int, so it may be negative.
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<std::uint8_t>(std::lround(
                static_cast<float>(p[i]) + static_cast<float>(channels[i] - p[i]) * alpha));
    }
    std::vector<std::uint8_t> pixels_;
};

/// A round step for the value axis: 1, 2 or 5 times a power of ten, about five steps to `top`.
int axisStep(int top) {
    // The floor of 1 keeps the step a whole number of at least 1. For 120, raw is 24 and the power
    // of ten is 10, so 20 is too small and 50 is returned.
    const double raw = std::max(1.0, top / 5.0);
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= raw) return static_cast<int>(m * p);
    // Reached only if floating-point rounding makes even ten times the power fall short of `raw`.
    return static_cast<int>(10 * p);
}

}  // namespace

bool writeMissionFunnelChart(const MissionFunnel& funnel, const std::string& title,
                             const std::string& path, std::string& error) {
    Canvas c;
    // The top margin holds the title and legend, the bottom one up to three lines of text under
    // each group.
    constexpr int left = 70, right = 24, top = 78, bottom = 84;
    const int plotW = kWidth - left - right, plotH = kHeight - top - bottom;
    c.text(title, 22, 24, 30, kWidth - 48, HAlign::Left, kInk);

    // Legend, top right.
    for (int i = 3; i >= 0; --i) {
        // Entries are 110 pixels apart and end at the right margin: "started" begins at 536 and
        // "failed" at 866.
        const int x = kWidth - right - (4 - i) * 110;
        c.fill(x, 54, x + 14, 68, kSeries[i]);
        c.text(kSeriesNames[i], 14, x + 20, 61, 88, HAlign::Left, kInk);
    }

    int most = 0;
    for (const MissionFunnelRow& r : funnel.rows)
        most = std::max({most, r.started, r.won, r.timeUp, r.failedOther});
    const int step = axisStep(std::max(most, 1));
    // Rounds the largest count up to a whole step, so 37 with step 10 gives 40. When all counts
    // are 0 it becomes one step, which keeps yOf from dividing by zero.
    const int axisTop = std::max(step, (most + step - 1) / step * step);
    auto yOf = [&](double v) {
        // Larger values lie higher, so y shrinks. The plot is 398 pixels tall: 0 maps to 476, the
        // axis top to 78, and 20 of 40 to 277.
        return top + plotH - static_cast<int>(std::lround(v / axisTop * plotH));
    };
    for (int v = 0; v <= axisTop; v += step) {
        const int y = yOf(v);
        c.fill(left, y, left + plotW, y + 1, kGrid);
        c.text(std::to_string(v), 13, 0, y, left - 10, HAlign::Right, kInk);
    }
    // Drawn after the grid so that the dark base line covers the pale one at zero.
    c.fill(left, top + plotH, left + plotW, top + plotH + 1, kInk);

    if (funnel.rows.empty())
        c.text("no missions", 18, left, top + plotH / 2, plotW, HAlign::Center, kInk);
    // At least one group, so an empty funnel does not divide by zero.
    const int groups = std::max<int>(1, static_cast<int>(funnel.rows.size()));
    const double groupW = static_cast<double>(plotW) / groups;
    // Four bars share 80% of the group, leaving 10% free on each side.
    const double barW = groupW * 0.8 / 4;
    for (int g = 0; g < static_cast<int>(funnel.rows.size()); ++g) {
        const MissionFunnelRow& r = funnel.rows[static_cast<std::size_t>(g)];
        const int values[4] = {r.started, r.won, r.timeUp, r.failedOther};
        const double x0 = left + g * groupW + groupW * 0.1;
        for (int i = 0; i < 4; ++i) {
            // Both edges are rounded from the group's start instead of adding up rounded widths,
            // so errors do not accumulate. The -1 leaves a gap between neighbours.
            const int bx = static_cast<int>(std::lround(x0 + i * barW));
            const int bx1 = static_cast<int>(std::lround(x0 + (i + 1) * barW)) - 1;
            c.fill(bx, yOf(values[i]), bx1, top + plotH, kSeries[i]);
            // The label's box reaches 8 pixels past the bar on both sides, giving numbers wider
            // than a narrow bar some room while staying centred on it.
            if (values[i] > 0)
                c.text(std::to_string(values[i]), 11, bx - 8, yOf(values[i]) - 9, bx1 - bx + 16,
                       HAlign::Center, kInk);
        }
        const int gx = left + static_cast<int>(std::lround(g * groupW));
        const int gw = static_cast<int>(std::lround(groupW));
        c.text("mission " + std::to_string(r.mission), 13, gx, top + plotH + 18, gw, HAlign::Center,
               kInk);
        // Left empty when no win was timed; text() then draws nothing.
        char median[32] = "";
        if (r.timedWins > 0)
            std::snprintf(median, sizeof median, "%.0f s to win", r.medianWinSeconds);
        c.text(median, 11, gx, top + plotH + 36, gw, HAlign::Center, kInk);
        if (r.coins > 0)
            c.text(std::to_string(r.coins) + " coins", 11, gx, top + plotH + 52, gw, HAlign::Center,
                   kInk);
    }
    if (!c.save(path)) {
        error = "cannot write the chart " + path;
        return false;
    }
    return true;
}

}  // namespace heist
