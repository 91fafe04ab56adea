#pragma once
// SoundClip: an audio asset with a length in seconds. Scene files name a clip by its path
// under content/ ("audio/click.wav"), or as {path: ..., length: seconds} when the length is
// to be given explicitly (a clip without a file, as in tests).
#include <memory>
#include <string>

#include "platform/core/Registry.h"

namespace heist {

struct SoundClip {
    std::string name;  ///< file stem, for logs
    std::string path;  ///< absolute path of the file, empty for a clip without a file
    float length = 0;  ///< seconds
};
using ClipRef = std::shared_ptr<const SoundClip>;

/// Reads the length of a WAV (PCM) or Ogg Vorbis file; 0 when unreadable.
float probeClipLength(const std::string& path);
/// A clip by path relative to `contentDir` (cached; the same path gives the same clip).
ClipRef loadClip(const std::string& contentDir, const std::string& relativePath);
/// A clip with no file (tests, silent placeholders).
ClipRef makeClip(std::string name, float length);

template <>
struct FieldCodec<ClipRef> {
    static constexpr const char* name = "clip";
    static bool decode(const DataNode& n, ClipRef& out, LoadContext& ctx);
};
template <>
struct FieldText<ClipRef> {
    static std::string write(const ClipRef& c) { return c ? c->name : std::string("none"); }
};

}  // namespace heist
