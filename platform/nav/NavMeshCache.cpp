/*
 * Turns the build input into a 64-bit key and keeps each finished mesh under that key as one
 * binary file: a fixed header, then a byte count and the raw bytes of each tile. Saving fills the
 * header, writes under a temporary name, renames the result into place and then prunes the
 * directory. Loading walks the same layout and hands the mesh over only after its checks pass. The
 * two sides share raw struct memory and a fixed order of settings, so a change to one needs the
 * same change in the other.
 */
#include "platform/nav/NavMeshCache.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace heist {

namespace {

constexpr std::uint32_t kMagic = 0x4d564e48;  // "HNVM"
// Goes into both the header and the input hash, so raising it renames every entry as well as
// refusing old contents. Raise it when the layout changes or when the same input should build a
// different mesh.
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kKeepFiles = 32;

struct Hasher {
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    void word(std::uint64_t w) {
        h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
    }
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, b + i, 8);
            word(w);
        }
        // The last 0 to 7 bytes are padded with zeros and the length's low byte goes on top. For n
        // = 10, one full word is mixed, then two bytes with 10 in the top byte. This word is mixed
        // even for n = 0 or 8, so each call leaves a mark.
        std::uint64_t tail = 0;
        std::memcpy(&tail, b + i, n - i);
        word(tail ^ (static_cast<std::uint64_t>(n) << 56));
    }
    void f(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        word(u);
    }
};

// A setting that affects the build must be added here, or a changed value would still find the old
// file.
void hashSettings(Hasher& h, const NavBuildSettings& s) {
    for (float v : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight,
                    s.minRegionArea, s.maxEdgeLength, s.maxEdgeError})
        h.f(v);
    h.word(static_cast<std::uint64_t>(s.tileSize));
}

struct Header {
    std::uint32_t magic, version;
    std::uint64_t hash;
    float origin[3];
    float tileWidth;
    std::int32_t maxTiles, maxPolysPerTile;
    float settings[9];
    std::int32_t tileSize;
    std::uint32_t tileCount;
    std::uint64_t checksum;  ///< of everything after the header
};

std::uint64_t checksum(const std::vector<std::vector<unsigned char>>& tiles) {
    Hasher h;
    for (const auto& t : tiles) h.bytes(t.data(), t.size());
    return h.h;
}

}  // namespace

// Each array is preceded by its count, so elements cannot slide from one array into the next
// unnoticed. Order counts: the same triangles listed differently give another key.
std::uint64_t navInputHash(const NavGeometry& g, const NavBuildSettings& s) {
    Hasher h;
    h.word(kVersion);
    h.word(g.vertices.size());
    if (!g.vertices.empty()) h.bytes(g.vertices.data(), g.vertices.size() * sizeof(Vec3));
    h.word(g.indices.size());
    if (!g.indices.empty()) h.bytes(g.indices.data(), g.indices.size() * sizeof(std::uint32_t));
    h.word(g.walkable.size());
    if (!g.walkable.empty()) h.bytes(g.walkable.data(), g.walkable.size());
    hashSettings(h, s);
    return h.h;
}

std::string navCacheFile(const std::string& dir, std::uint64_t hash) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(hash));
    return (std::filesystem::path(dir) / name).string();
}

bool loadNavMeshCache(const std::string& dir, std::uint64_t hash, NavMeshData& out) {
    std::ifstream in(navCacheFile(dir, hash), std::ios::binary);
    if (!in) return false;
    Header hd{};
    if (!in.read(reinterpret_cast<char*>(&hd), sizeof hd)) return false;
    // The stored hash must match too, so a file renamed to another key is refused. The tile limit
    // of 65536 bounds the resize below, which happens before the checksum can be tested.
    if (hd.magic != kMagic || hd.version != kVersion || hd.hash != hash ||
        hd.tileCount > (1u << 16))
        return false;
    NavMeshData d;
    d.origin = Vec3(hd.origin[0], hd.origin[1], hd.origin[2]);
    d.tileWidth = hd.tileWidth;
    d.maxTiles = hd.maxTiles;
    d.maxPolysPerTile = hd.maxPolysPerTile;
    NavBuildSettings& s = d.settings;
    // Must list the settings in the same order as the array in saveNavMeshCache.
    float* fs[9] = {&s.agentRadius, &s.agentHeight,   &s.maxClimb,      &s.maxSlope,    &s.cellSize,
                    &s.cellHeight,  &s.minRegionArea, &s.maxEdgeLength, &s.maxEdgeError};
    for (int i = 0; i < 9; ++i) *fs[i] = hd.settings[i];
    s.tileSize = hd.tileSize;
    d.tiles.resize(hd.tileCount);
    for (auto& t : d.tiles) {
        std::uint32_t size = 0;
        // Caps a tile at 64 MiB before memory is set aside for it.
        if (!in.read(reinterpret_cast<char*>(&size), sizeof size) || size > (64u << 20))
            return false;
        t.resize(size);
        if (size && !in.read(reinterpret_cast<char*>(t.data()), size)) return false;
    }
    if (in.peek() != std::char_traits<char>::eof()) return false;
    if (checksum(d.tiles) != hd.checksum) return false;
    // Filled only here, so a failed load leaves the caller's mesh untouched.
    out = std::move(d);
    return true;
}

bool saveNavMeshCache(const std::string& dir, std::uint64_t hash, const NavMeshData& d,
                      std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create '" + dir + "': " + ec.message();
        return false;
    }
    Header hd{};
    hd.magic = kMagic;
    hd.version = kVersion;
    hd.hash = hash;
    hd.origin[0] = d.origin.x;
    hd.origin[1] = d.origin.y;
    hd.origin[2] = d.origin.z;
    hd.tileWidth = d.tileWidth;
    hd.maxTiles = d.maxTiles;
    hd.maxPolysPerTile = d.maxPolysPerTile;
    const NavBuildSettings& s = d.settings;
    const float fsv[9] = {s.agentRadius,   s.agentHeight,   s.maxClimb,
                          s.maxSlope,      s.cellSize,      s.cellHeight,
                          s.minRegionArea, s.maxEdgeLength, s.maxEdgeError};
    std::copy(std::begin(fsv), std::end(fsv), hd.settings);
    hd.tileSize = s.tileSize;
    hd.tileCount = static_cast<std::uint32_t>(d.tiles.size());
    hd.checksum = checksum(d.tiles);

    const std::string final = navCacheFile(dir, hash);
    // The process id keeps two processes saving the same key off each other's temporary file.
    const std::string tmp = final + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(&hd), sizeof hd);
        for (const auto& t : d.tiles) {
            auto size = static_cast<std::uint32_t>(t.size());
            o.write(reinterpret_cast<const char*>(&size), sizeof size);
            o.write(reinterpret_cast<const char*>(t.data()),
                    static_cast<std::streamsize>(t.size()));
        }
        // Pushes buffered bytes out first, so that a late write error shows in the test below.
        o.flush();
        if (!o) {
            error = "cannot write '" + tmp + "'";
            o.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, final, ec);
    if (ec) {
        error = "cannot rename '" + tmp + "': " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    // Keep the most recent meshes only.
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".navmesh") files.emplace_back(e.last_write_time(ec), e.path());
    if (files.size() > kKeepFiles) {
        std::sort(files.begin(), files.end());
        // Sorted oldest first: with 35 files, indices 0 to 2 go. The file just written is spared
        // even if its time sorts early.
        for (std::size_t i = 0; i + kKeepFiles < files.size(); ++i)
            if (files[i].second != fs::path(final)) fs::remove(files[i].second, ec);
    }
    return true;
}

}  // namespace heist
