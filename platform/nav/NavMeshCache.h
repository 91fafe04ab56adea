#pragma once
// Disk cache of built navigation meshes, keyed by a hash of the build input (triangles, marks
// and settings). File names are the hash in hex; a file is written whole to a temporary name
// and renamed, and carries a checksum, so a torn or damaged file is never used.
#include <cstdint>
#include <string>

#include "platform/nav/NavTypes.h"

namespace heist {

/// Hash of everything a build depends on (thread count excluded).
std::uint64_t navInputHash(const NavGeometry& geometry, const NavBuildSettings& settings);

/// Path of the cache file for `hash` in `dir`.
std::string navCacheFile(const std::string& dir, std::uint64_t hash);

/// Reads a cached mesh; false when there is none or it is damaged or of another version.
bool loadNavMeshCache(const std::string& dir, std::uint64_t hash, NavMeshData& out);

/// Writes a mesh (creating `dir`); false with `error` set on failure. Keeps the directory to
/// the most recent few dozen meshes.
bool saveNavMeshCache(const std::string& dir, std::uint64_t hash, const NavMeshData& data,
                      std::string& error);

}  // namespace heist
