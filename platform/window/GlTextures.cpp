/*
 * Loads pictures, model images and font atlases on first request and hands out pointers to cached
 * textures. Each source has its own cache, with separate ones for sRGB and plain uploads, as the
 * colour format is fixed when the texture is made. Pictures made in memory take the path through
 * memoryPicture instead. The cache owns the GL textures, so callers must not delete them, and the
 * destructor needs the context to be current.
 */
#include "platform/window/GlTextures.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include "platform/core/Log.h"
#include "platform/render/PixelImage.h"

namespace heist {

GlTextures::~GlTextures() {
    auto del = [](GlTexture& t) {
        // Failed loads are cached with id 0, so there may be entries with nothing to delete.
        if (t.id) glDeleteTextures(1, &t.id);
    };
    for (auto& [k, t] : pictures_) del(t);
    for (auto& [k, t] : modelImages_) del(t);
    for (auto& [k, t] : colorPictures_) del(t);
    for (auto& [k, t] : modelColorImages_) del(t);
    for (auto& [k, t] : atlases_) del(t);
    for (auto& [k, m] : memory_) del(m.texture);
    del(white_);
}

GlTexture GlTextures::upload(const unsigned char* rgba, int w, int h, bool repeat, bool srgb) {
    GlTexture t;
    t.width = w;
    t.height = h;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With the sRGB format the GPU converts colours to linear when sampling; alpha is left as it
    // is.
    glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

GlTexture GlTextures::loadFile(const std::string& relativePath, bool srgb) {
    // A path starting with a slash is used as it stands; any other is taken from the content
    // folder.
    std::string full = (!relativePath.empty() && relativePath[0] == '/')
                           ? relativePath
                           : contentDir_ + "/" + relativePath;
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb_image expand every picture to RGBA, which is what upload
    // expects; `n` only receives the file's own count.
    unsigned char* px = stbi_load(full.c_str(), &w, &h, &n, 4);
    GlTexture t;
    if (!px) {
        const char* why = stbi_failure_reason();
        Log::error("picture " + relativePath + " not drawn: " + (why ? why : "cannot be read"));
    } else {
        t = upload(px, w, h, true, srgb);
        // GL copied the pixels during the upload, so they can go now.
        stbi_image_free(px);
    }
    // After a failed load the id is still 0, which the callers turn into null.
    return t;
}

const GlTexture* GlTextures::picture(const std::string& relativePath) {
    if (PixelImage::isMemoryPath(relativePath)) return memoryPicture(relativePath);
    auto it = pictures_.find(relativePath);
    // A failed load is remembered too: later calls return null without reading the file or logging
    // again.
    if (it != pictures_.end()) return it->second.id ? &it->second : nullptr;
    const GlTexture t = loadFile(relativePath, false);
    auto& slot = pictures_[relativePath] = t;
    return slot.id ? &slot : nullptr;
}

const GlTexture* GlTextures::colorPicture(const std::string& relativePath) {
    // Pictures made in memory (PixelImage, "memory:" paths) change under one name: they are
    // served as they are.
    if (relativePath.rfind("memory:", 0) == 0) return picture(relativePath);
    // Kept apart from pictures_, so one file can be held both as sRGB and as plain colour.
    auto it = colorPictures_.find(relativePath);
    if (it != colorPictures_.end()) return it->second.id ? &it->second : nullptr;
    const GlTexture t = loadFile(relativePath, true);
    auto& slot = colorPictures_[relativePath] = t;
    return slot.id ? &slot : nullptr;
}

const GlTexture* GlTextures::modelImage(const ModelData& model, int index, bool srgb) {
    if (index < 0 || index >= static_cast<int>(model.images.size())) return nullptr;
    auto& cache = srgb ? modelColorImages_ : modelImages_;
    // The key holds the model's address, not its contents, so a model must stay in place for as
    // long as its images are requested.
    auto key = std::make_pair(&model, index);
    auto it = cache.find(key);
    if (it != cache.end()) return &it->second;
    const ImageData& img = model.images[static_cast<std::size_t>(index)];
    // An image without pixels is not cached, so it is tested again on the next request.
    if (img.width <= 0) return nullptr;
    return &(cache[key] = upload(img.rgba.data(), img.width, img.height, true, srgb));
}

const GlTexture* GlTextures::fontAtlas(const FontSize& fs) {
    if (fs.atlasWidth == 0) return nullptr;
    // Also keyed by address: the atlas is uploaded once per FontSize object, and later changes to
    // its coverage are not picked up.
    auto it = atlases_.find(&fs);
    if (it != atlases_.end()) return &it->second;
    GlTexture t;
    t.width = fs.atlasWidth;
    t.height = fs.atlasHeight;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // The atlas has one byte per pixel, so its rows may have any length. At a width of 5, the
    // default alignment of 4 would make GL step 8 bytes per row and skew the glyphs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, fs.atlasWidth, fs.atlasHeight, 0, GL_RED,
                 GL_UNSIGNED_BYTE, fs.coverage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Coverage becomes alpha over white, so text shares the picture shader.
    GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    return &(atlases_[&fs] = t);
}

const GlTexture& GlTextures::white() {
    // Made on first use, when a context must be current anyway, and then shared by all callers.
    if (!white_.id) {
        const unsigned char px[4] = {255, 255, 255, 255};
        white_ = upload(px, 1, 1, true);
    }
    return white_;
}

}  // namespace heist
