/*
 * Keeps a process-wide table from name to weak pointer, so that looking a picture up never keeps
 * it alive. create() enters the image, find() turns a path or bare name back into an owner, and
 * the destructor clears the entry. The pixel setters check the size before they touch any member,
 * so a refused call changes nothing.
 */
#include "platform/render/PixelImage.h"

#include <cstring>
#include <map>

namespace heist {

namespace {
std::map<std::string, std::weak_ptr<PixelImage>, std::less<>>& registry() {
    static std::map<std::string, std::weak_ptr<PixelImage>, std::less<>> r;
    return r;
}
}  // namespace

std::shared_ptr<PixelImage> PixelImage::create(std::string name) {
    auto image = std::make_shared<PixelImage>(Private{}, name);
    registry()[std::move(name)] = image;
    return image;
}

std::shared_ptr<PixelImage> PixelImage::find(std::string_view pathOrName) {
    if (isMemoryPath(pathOrName)) pathOrName.remove_prefix(kScheme.size());
    auto& r = registry();
    auto it = r.find(pathOrName);
    if (it == r.end()) return nullptr;
    auto image = it->second.lock();
    // An expired entry is dropped on the way and the caller gets null.
    if (!image) r.erase(it);
    return image;
}

PixelImage::~PixelImage() {
    // Only this image's own entry goes: a newer image of the same name keeps its place.
    auto& r = registry();
    auto it = r.find(name_);
    // When a destructor runs under shared ownership the strong count is already zero, so this
    // image's own entry reads as expired, while a living successor's does not.
    if (it != r.end() && it->second.expired()) r.erase(it);
}

bool PixelImage::assign(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++version_;
    return true;
}

bool PixelImage::swapIn(int width, int height, std::vector<std::uint8_t>& rgba) {
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    width_ = width;
    height_ = height;
    pixels_.swap(rgba);
    ++version_;
    return true;
}

bool PixelImage::assign(int width, int height, const std::uint8_t* rgba) {
    if (width < 1 || height < 1 || !rgba) return false;
    // Widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, too much for an int.
    std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    pixels_.resize(n);
    std::memcpy(pixels_.data(), rgba, n);
    width_ = width;
    height_ = height;
    ++version_;
    return true;
}

}  // namespace heist
