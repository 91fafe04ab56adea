#pragma once
// Textures on the GPU: pictures from content/ (PNG, JPEG, ... through stb_image), decoded model
// pictures, font atlases and a plain white texel for untextured drawing. Needs a current GL
// context for every call.
#include <cstdint>
#include <map>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/ModelData.h"

namespace heist {

struct GlTexture {
    unsigned id = 0;
    int width = 0, height = 0;
};

class GlTextures {
public:
    explicit GlTextures(std::string contentDir) : contentDir_(std::move(contentDir)) {}
    ~GlTextures();
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;

    /// A picture by path under the content directory; null when it cannot be read (logged
    /// once per path). A "memory:" path names a PixelImage: it is uploaded again whenever its
    /// version has changed, and draws nothing while no such image lives.
    const GlTexture* picture(const std::string& relativePath);
    /// The same picture as a colour map of the 3D scene: stored as sRGB, so that sampling it
    /// gives linear colour (light is added up in linear space). UI drawing uses picture().
    const GlTexture* colorPicture(const std::string& relativePath);
    /// Picture `index` of a loaded model; null when the model has none there. `srgb` as for
    /// colorPicture (colour maps), false for data such as normal maps.
    const GlTexture* modelImage(const ModelData& model, int index, bool srgb = false);
    /// The atlas of a font size, uploaded on first use.
    const GlTexture* fontAtlas(const FontSize& fs);
    const GlTexture& white();

private:
    struct MemoryTexture {
        GlTexture texture;
        std::uint64_t version = 0;
    };
    const GlTexture* memoryPicture(const std::string& path);
    GlTexture upload(const unsigned char* rgba, int w, int h, bool repeat, bool srgb = false);
    /// Reads and uploads a picture file (an empty texture, logged, when it cannot be read).
    GlTexture loadFile(const std::string& relativePath, bool srgb);
    std::string contentDir_;
    std::map<std::string, GlTexture> pictures_;
    std::map<std::string, GlTexture> colorPictures_;
    std::map<std::pair<const ModelData*, int>, GlTexture> modelImages_;
    std::map<std::pair<const ModelData*, int>, GlTexture> modelColorImages_;
    std::map<const FontSize*, GlTexture> atlases_;
    std::map<std::string, MemoryTexture> memory_;
    GlTexture white_;
};

}  // namespace heist
