#pragma once
// PixelImage: a picture whose pixels come from code (a decoded video frame, a downloaded
// image), shown by any ImageView whose `picture` is the image's path, "memory:<name>".
//
// The image is registered by name while an owner holds it; a path whose image is gone draws
// nothing. Every change of the pixels bumps `version`, and the renderer uploads the pixels
// again on the next frame it draws them, so a video that swaps frames costs one upload per
// new frame and nothing while it stands still. Main loop only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace heist {

class PixelImage {
public:
    /// Paths of code-made pictures start with this.
    static constexpr std::string_view kScheme = "memory:";

    /// A new, empty image registered under `name`; it replaces an earlier image of that name.
    /// The registration lasts as long as the returned image lives.
    static std::shared_ptr<PixelImage> create(std::string name);
    /// The live image of a path ("memory:<name>") or a bare name, or null.
    static std::shared_ptr<PixelImage> find(std::string_view pathOrName);
    static bool isMemoryPath(std::string_view path) {
        return path.substr(0, kScheme.size()) == kScheme;
    }

    ~PixelImage();
    PixelImage(const PixelImage&) = delete;
    PixelImage& operator=(const PixelImage&) = delete;

    /// Replaces the pixels: `rgba` holds width x height RGBA8 pixels, top row first. Sizes
    /// below 1 or a buffer of the wrong length leave the image as it was and return false.
    bool assign(int width, int height, std::vector<std::uint8_t> rgba);
    /// Copies `rgba` (width x height x 4 bytes) into the image, reusing its buffer.
    bool assign(int width, int height, const std::uint8_t* rgba);
    /// Exchanges the image's buffer with `rgba` (width x height RGBA8 pixels): the image takes
    /// the new pixels and `rgba` gets the old buffer back for reuse, with no copy.
    bool swapIn(int width, int height, std::vector<std::uint8_t>& rgba);

    const std::string& name() const { return name_; }
    /// The path an ImageView shows it by.
    std::string path() const { return std::string(kScheme) + name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Grows with every change of the pixels; 0 while the image is empty.
    std::uint64_t version() const { return version_; }

    /// Called by a renderer each time it draws the image; lets the image's owner tell whether
    /// anyone has been shown it (a headless run shows nobody anything).
    void markDrawn() { drawn_ = true; }
    bool everDrawn() const { return drawn_; }

private:
    struct Private {};

public:
    PixelImage(Private, std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 0;
    bool drawn_ = false;
};

}  // namespace heist
