/*
 * Turns a clip named in a scene file into a shared SoundClip holding a name, a path and a length,
 * but no samples. FieldCodec::decode picks the route by the shape of the node: a plain path goes
 * through loadClip and its cache, a map builds a fresh clip, and null clears the field. Where the
 * length has to come from the file, probeClipLength reads WAV chunks itself and leaves Ogg to
 * stb_vorbis. An unreadable file gives a length of 0 rather than an error.
 */
#include "platform/audio/SoundClip.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

// libstb carries the implementation; the header alone would compile a second copy.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace heist {

namespace {

// Divides the size of the data chunk by the byte rate from fmt: 176400 bytes at 88200 bytes per
// second give 2 seconds. The search ends at data, so fmt has to come before it; otherwise the rate
// is still 0 and so is the result.
float wavLength(std::ifstream& in) {
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return 0;
    std::uint32_t byteRate = 0;
    for (;;) {
        char id[4];
        std::uint32_t size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) return 0;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16)) return 0;
            std::memcpy(&byteRate, fmt + 8, 4);
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(id, "data", 4) == 0) {
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.f;
        } else {
            // Chunks are padded to an even size: one of 5 bytes takes up 6. Without the extra byte
            // the next id would be read one byte off.
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
}

}  // namespace

float probeClipLength(const std::string& path) {
    if (path.ends_with(".ogg")) {
        int err = 0;
        stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &err, nullptr);
        if (!v) return 0;
        float len = stb_vorbis_stream_length_in_seconds(v);
        stb_vorbis_close(v);
        return len;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    return wavLength(in);
}

// The cache is keyed by the joined path as spelled and lasts as long as the program, so a length
// is probed once per spelling and then kept, even the 0 of an unreadable file.
ClipRef loadClip(const std::string& contentDir, const std::string& relativePath) {
    static std::map<std::string, ClipRef> cache;
    std::string full = (std::filesystem::path(contentDir) / relativePath).string();
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    auto clip = std::make_shared<SoundClip>();
    clip->name = std::filesystem::path(relativePath).stem().string();
    clip->path = full;
    clip->length = probeClipLength(full);
    cache[full] = clip;
    return clip;
}

ClipRef makeClip(std::string name, float length) {
    auto clip = std::make_shared<SoundClip>();
    clip->name = std::move(name);
    clip->length = length;
    return clip;
}

bool FieldCodec<ClipRef>::decode(const DataNode& n, ClipRef& out, LoadContext& ctx) {
    if (n.isNull()) {
        out.reset();
        return true;
    }
    if (n.isScalar()) {
        std::string full = (std::filesystem::path(ctx.contentDir()) / n.scalar).string();
        if (!std::filesystem::exists(full)) {
            ctx.error(n, "no sound file '" + n.scalar + "' under the content directory");
            return false;
        }
        out = loadClip(ctx.contentDir(), n.scalar);
        return true;
    }
    if (n.isMap()) {
        std::string path, name;
        // Below zero means not given: the file is then probed, or the length becomes 0 when there
        // is no path. An explicit length, 0 included, wins over the file's own.
        float length = -1;
        for (const auto& [k, v] : n.entries) {
            if (k == "path")
                detail::decodeString(v, path, ctx);
            else if (k == "name")
                detail::decodeString(v, name, ctx);
            else if (k == "length")
                detail::decodeFloat(v, length, ctx);
            else
                ctx.error(v, "unknown key '" + k + "' in a clip (path, name, length)");
        }
        auto clip = std::make_shared<SoundClip>();
        if (!path.empty()) {
            clip->path = (std::filesystem::path(ctx.contentDir()) / path).string();
            clip->name = std::filesystem::path(path).stem().string();
            if (length < 0) length = probeClipLength(clip->path);
        }
        if (!name.empty()) clip->name = name;
        clip->length = length < 0 ? 0 : length;
        out = clip;
        return true;
    }
    ctx.error(n, "expected a clip: a file path or {path, name, length}");
    return false;
}

}  // namespace heist
