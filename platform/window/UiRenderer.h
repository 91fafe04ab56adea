#pragma once
// UiRenderer: draws the UI draw list (panels, pictures, buttons, text) and the immediate-mode
// GUI labels over the frame, in screen pixels. Consecutive items on one texture share a draw
// call. Needs a current GL 3.3 context.
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/UiDrawList.h"
#include "platform/window/GlShader.h"
#include "platform/window/GlTextures.h"

namespace heist {

class Engine;
struct GuiLabel;

class UiRenderer {
public:
    explicit UiRenderer(GlTextures& textures);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Draws `list`, then the GUI labels. Returns the draw calls issued.
    int draw(const UiDrawList& list, const std::vector<GuiLabel>& labels, int width, int height);

private:
    void quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1,
              const Color& c);
    void useTexture(unsigned id, const FontSize* atlas = nullptr);
    void rect(const UiRect& r, const Color& c);
    void text(const std::string& s, float pixels, const UiRect& r, HAlign align, const Color& c,
              VAlign valign = VAlign::Middle, const Color& outline = Color{0, 0, 0, 0},
              float outlinePixels = 0);
    void flush();

    GlTextures& textures_;
    GlShader shader_;
    unsigned vao_ = 0, vbo_ = 0;
    std::vector<float> verts_;
    std::vector<GlyphQuad> glyphs_;
    unsigned currentTex_ = 0;
    const FontSize* currentAtlas_ = nullptr;  // when the bound texture is a font atlas
    int calls_ = 0;
};

}  // namespace heist
