/*
 * Turns UI items and labels into textured, tinted quads and sends them to GL in batches. Each item
 * passes through rect, text or the picture branch of draw, which choose a texture and append
 * vertices to verts_; a change of texture flushes what has gathered. Everything in verts_
 * therefore belongs to currentTex_, and quads are drawn in the order they were added, so later
 * ones blend over earlier ones. The helpers rely on the program, vertex array, buffer and blend
 * state that draw sets up first.
 */
#include "platform/window/UiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/ui/Gui.h"

namespace heist {

namespace {
// Maps pixels to clip space with y pointing up from the bottom edge: on a screen 1280 wide, x 0,
// 640 and 1280 become -1, 0 and 1.
const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";
// Position 2, texture coordinates 2, colour 4. The attribute offsets in the constructor and the
// order of values in quad must agree with this.
constexpr int kVertexFloats = 8;

HAlign toHAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Left:
            return HAlign::Left;
        case TextAlign::Right:
            return HAlign::Right;
        default:
            return HAlign::Center;
    }
}
}  // namespace

UiRenderer::UiRenderer(GlTextures& textures) : textures_(textures) {
    shader_.build("ui", kUiVs, kUiFs);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    // The vertex array records the buffer bound at each glVertexAttribPointer call, so both are
    // bound first. flush later replaces the buffer's contents but not its name, which keeps these
    // pointers valid.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = kVertexFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, glBufferOffset(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, glBufferOffset(4 * sizeof(float)));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Appends two triangles, 48 floats in all. Screen y grows upward while t grows downward through
// the picture, so the lower edge y0 is paired with t1.
void UiRenderer::quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1,
                      float t1, const Color& c) {
    // (s0, t0) is the top-left texel: pictures and atlases store their top row first.
    const float v[6][4] = {{x0, y0, s0, t1}, {x1, y0, s1, t1}, {x1, y1, s1, t0},
                           {x0, y0, s0, t1}, {x1, y1, s1, t0}, {x0, y1, s0, t0}};
    for (const auto& p : v)
        verts_.insert(verts_.end(), {p[0], p[1], p[2], p[3], c.r, c.g, c.b, c.a});
}

// Pending quads must go out before the id changes, or they would be drawn with the new texture.
// Passing no atlas clears currentAtlas_, so a rectangle after a picture falls back to the white
// texture.
void UiRenderer::useTexture(unsigned id, const FontSize* atlas) {
    if (id == currentTex_) return;
    flush();
    currentTex_ = id;
    currentAtlas_ = atlas;
}

void UiRenderer::rect(const UiRect& r, const Color& c) {
    // Plain rectangles come from the bound font atlas's solid patch when it has one, so text
    // on panels and buttons does not split the batch.
    if (currentAtlas_ && currentAtlas_->solidS >= 0) {
        // All four corners share one texture coordinate, so the whole rectangle samples the same
        // solid spot. A negative solidS means the atlas has no such patch.
        float s = currentAtlas_->solidS, t = currentAtlas_->solidT;
        quad(r.x, r.y, r.x + r.w, r.y + r.h, s, t, s, t, c);
        return;
    }
    useTexture(textures_.white().id);
    quad(r.x, r.y, r.x + r.w, r.y + r.h, 0, 0, 1, 1, c);
}

// An empty batch costs no draw call and is not counted. The texture is bound here rather than in
// useTexture, so texture lookups made while quads gather cannot change what the batch is drawn
// with.
void UiRenderer::flush() {
    if (verts_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, currentTex_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)),
                 verts_.data(), GL_STREAM_DRAW);
    // Ten quads hold 480 floats, which makes 60 vertices.
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size() / kVertexFloats));
    verts_.clear();
    ++calls_;
}

void UiRenderer::text(const std::string& s, float pixels, const UiRect& r, HAlign align,
                      const Color& c, VAlign valign, const Color& outline, float outlinePixels) {
    Font* font = Font::defaultFont();
    if (!font || s.empty() || pixels <= 0) return;
    const FontSize& fs = font->size(pixels);
    const GlTexture* atlas = textures_.fontAtlas(fs);
    if (!atlas) return;
    // The list is a member reused from call to call, so the previous string's glyphs are dropped
    // first.
    glyphs_.clear();
    font->layout(s, pixels, r.x, r.y, r.w, r.h, align, glyphs_, valign);
    useTexture(atlas->id, &fs);
    // 0.7071 is about 1/sqrt(2), which puts the diagonal copies as far out as the straight ones:
    // for 2 pixels they shift by 1.41 on each axis. The rim of the whole string comes before any
    // letter, so no glyph's rim covers its neighbour. An outlined glyph takes nine quads.
    if (outline.a > 0 && outlinePixels > 0) {
        // The rim: the glyphs again in the outline colour, shifted round a circle beneath.
        const float d = outlinePixels, e = outlinePixels * 0.7071f;
        const float offsets[8][2] = {{d, 0}, {-d, 0}, {0, d},  {0, -d},
                                     {e, e}, {-e, e}, {e, -e}, {-e, -e}};
        for (const auto& o : offsets)
            for (const GlyphQuad& g : glyphs_)
                quad(g.x0 + o[0], g.y0 + o[1], g.x1 + o[0], g.y1 + o[1], g.s0, g.t0, g.s1, g.t1,
                     outline);
    }
    for (const GlyphQuad& g : glyphs_) quad(g.x0, g.y0, g.x1, g.y1, g.s0, g.t0, g.s1, g.t1, c);
}

int UiRenderer::draw(const UiDrawList& list, const std::vector<GuiLabel>& labels, int width,
                     int height) {
    calls_ = 0;
    // Returns before any GL state is touched.
    if (!shader_.id() || (list.items().empty() && labels.empty())) return 0;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of one so that coverage adds up: 0.5 over 0.5 leaves 0.75, where
    // GL_SRC_ALPHA would leave 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_.use();
    glUniform2f(shader_.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(shader_.uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // The array buffer binding is not part of the vertex array's state, and flush uploads to
    // whatever is bound here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Zero is never a generated texture name, so the first real texture is always taken as a
    // change and nothing carries over from the last frame.
    currentTex_ = 0;
    currentAtlas_ = nullptr;

    for (const UiItem& it : list.items()) {
        const UiRect& r = it.rect;
        switch (it.kind) {
            case UiItemKind::Rect:
                rect(r, it.color);
                break;
            case UiItemKind::Picture: {
                const GlTexture* t = textures_.picture(it.text);
                if (!t) break;
                if (it.slice > 0) {
                    useTexture(t->id);
                    for (const UiQuad& q :
                         nineSlice(r, it.slice, it.sliceScale, static_cast<float>(t->width),
                                   static_cast<float>(t->height)))
                        quad(q.rect.x, q.rect.y, q.rect.x + q.rect.w, q.rect.y + q.rect.h, q.s0,
                             q.t0, q.s1, q.t1, it.color);
                    break;
                }
                UiRect d = r;
                if (it.preserveAspect && t->width > 0 && t->height > 0 && r.w > 0 && r.h > 0) {
                    // The smaller ratio makes the picture fit both ways, and the spare room is
                    // split evenly. A 200x100 picture in a 300x300 rectangle gets scale 1.5,
                    // becomes 300x150 and moves up by 75.
                    float s = std::min(r.w / static_cast<float>(t->width),
                                       r.h / static_cast<float>(t->height));
                    d.w = static_cast<float>(t->width) * s;
                    d.h = static_cast<float>(t->height) * s;
                    d.x = r.x + (r.w - d.w) * 0.5f;
                    d.y = r.y + (r.h - d.h) * 0.5f;
                }
                useTexture(t->id);
                quad(d.x, d.y, d.x + d.w, d.y + d.h, 0, 0, 1, 1, it.color);
                break;
            }
            case UiItemKind::Text:
                text(it.text, it.fontPixels, r, toHAlign(it.align), it.color, VAlign::Middle,
                     it.outline, it.outlinePixels);
                break;
        }
    }
    // Labels come after the list and so lie on top of it. Their y is flipped to the renderer's
    // bottom-up axis: on a screen 720 high, a label at y 10 with height 20 gets its lower edge at
    // 690.
    for (const GuiLabel& l : labels) {
        // GUI rectangles count from the top-left corner, and their text hangs from the top:
        // a font taller than the label grows down into the screen, not past its top edge.
        UiRect r{l.rect.x, static_cast<float>(height) - l.rect.y - l.rect.h, l.rect.w, l.rect.h};
        text(l.text, l.fontSize, r, HAlign::Left, l.color, VAlign::Top);
    }
    // The last batch has had no texture change to push it out, and it needs the vertex array and
    // blending that are switched off next.
    flush();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return calls_;
}

}  // namespace heist
