// Textures of code-made pictures (PixelImage): uploaded when their version changes.
#include <epoxy/gl.h>

#include "platform/render/PixelImage.h"
#include "platform/window/GlTextures.h"

namespace heist {

// Looks the picture up by path and uploads it only if its version differs from the one last
// uploaded. The returned pointer refers to the entry in memory_, so it must not be kept past a
// later call that may erase that entry.
const GlTexture* GlTextures::memoryPicture(const std::string& path) {
    std::shared_ptr<PixelImage> image = PixelImage::find(path);
    auto it = memory_.find(path);
    if (!image || image->version() == 0) {
        // The image is gone (or still empty): free what it left on the GPU.
        if (it != memory_.end()) {
            if (it->second.texture.id) glDeleteTextures(1, &it->second.texture.id);
            memory_.erase(it);
        }
        return nullptr;
    }
    MemoryTexture& m = it != memory_.end() ? it->second : memory_[path];
    if (m.version != image->version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // An unchanged size lets the new pixels overwrite the old storage, keeping the texture's
        // id and sampling settings. Any other size allocates storage anew, under the same id if
        // there is one.
        if (m.texture.id && m.texture.width == image->width() &&
            m.texture.height == image->height()) {
            glBindTexture(GL_TEXTURE_2D, m.texture.id);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image->width(), image->height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, image->pixels().data());
        } else {
            // A new texture's default minifying filter expects mipmaps; with only level 0 uploaded
            // it would be incomplete until the filter is set below.
            if (!m.texture.id) glGenTextures(1, &m.texture.id);
            glBindTexture(GL_TEXTURE_2D, m.texture.id);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width(), image->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, image->pixels().data());
            // Frames change too often for mipmaps to pay off.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            m.texture.width = image->width();
            m.texture.height = image->height();
        }
        // Recorded after the upload, so the next call with the same version skips the GL transfer.
        m.version = image->version();
    }
    // Reported on each successful lookup, including those that uploaded nothing.
    image->markDrawn();
    return &m.texture;
}

}  // namespace heist
