/*
 * Draws into renderbuffers instead of a window and brings the result back as pixels that can be
 * saved as a PNG. Call create first, then bind before drawing and read afterwards; writePng takes
 * the layout that read returns.
 */
#include "platform/window/GlOffscreenTarget.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>
#include <filesystem>

namespace heist {

GlOffscreenTarget::~GlOffscreenTarget() {
    // No framebuffer id means create was never called, so there is nothing to free and no GL call
    // is made.
    if (!fbo_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteFramebuffers(1, &fbo_);
}

bool GlOffscreenTarget::create(int width, int height, std::string& error) {
    w_ = width;
    h_ = height;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // After a refusal the ids stay in the members, so the destructor still frees them.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "a " + std::to_string(width) + "x" + std::to_string(height) +
                " off-screen target cannot be made";
        return false;
    }
    return true;
}

void GlOffscreenTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

std::vector<unsigned char> GlOffscreenTarget::read() const {
    // Four bytes per pixel: a width of 100 gives rows of 400 bytes.
    const std::size_t row = static_cast<std::size_t>(w_) * 4;
    std::vector<unsigned char> px(row * static_cast<std::size_t>(h_)), out(px.size());
    // Binds this target so that the pixels come from it; it stays bound on return.
    bind();
    glFinish();
    // Rows must arrive without padding, as the flip below steps by exactly `row` bytes. At a
    // height of 3, output row 0 is taken from row 2.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL's rows run bottom to top; pictures top to bottom.
    for (int y = 0; y < h_; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * row,
                    px.data() + static_cast<std::size_t>(h_ - 1 - y) * row, row);
    // Byte 3 of each pixel is alpha; whatever blending left there would otherwise make the saved
    // picture see-through.
    for (std::size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
}

bool writePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // The error code is not looked at here: if the folder cannot be made, the write below fails
    // and returns false.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace heist
