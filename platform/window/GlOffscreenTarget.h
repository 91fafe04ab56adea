#pragma once
// GlOffscreenTarget: a colour + depth framebuffer of a fixed size, for screenshots, tests and
// benchmarks. Needs a current GL context for its whole life.
#include <string>
#include <vector>

namespace heist {

class GlOffscreenTarget {
public:
    GlOffscreenTarget() = default;
    ~GlOffscreenTarget();
    GlOffscreenTarget(const GlOffscreenTarget&) = delete;
    GlOffscreenTarget& operator=(const GlOffscreenTarget&) = delete;

    /// Makes the target and binds it; false with `error` set when the driver refuses.
    bool create(int width, int height, std::string& error);
    void bind() const;
    /// Waits for drawing to finish and reads the picture: RGBA, top row first, opaque.
    std::vector<unsigned char> read() const;
    int width() const { return w_; }
    int height() const { return h_; }

private:
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0;
};

/// Writes RGBA pixels (top row first) as a PNG, creating the folder; false when it cannot.
bool writePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba);

}  // namespace heist
