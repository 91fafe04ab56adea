#pragma once
// AnimLibrary: animation files by path, each read once per process and shared read-only.
//
// A path names a file under the content directory: an animation file (".yaml", format in
// AnimFile.h) or a glTF model (".gltf", ".glb") whose animations become clips. A file that
// fails keeps its faults, so every component naming it reports the same messages, and the
// file is not read again.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimFile.h"

namespace heist {

class AnimLibrary {
public:
    struct Entry {
        std::shared_ptr<const AnimFile> file;  ///< null when the file has faults
        std::vector<std::string> faults;       ///< "file:line: what", file as named
    };

    static AnimLibrary& global();

    /// The file at `path` under `contentDir` (absolute paths are used as given).
    const Entry& load(const std::string& contentDir, const std::string& path);

    /// Where paths set from code are looked up: the content directory of the last scene file
    /// that named an animation file ("content" before any).
    const std::string& contentDir() const { return contentDir_; }
    void setContentDir(std::string dir) { contentDir_ = std::move(dir); }

    /// Forgets every file (tests that rewrite files under one name).
    void clear() { entries_.clear(); }

private:
    std::map<std::string, Entry, std::less<>> entries_;  // by full path
    std::vector<std::string> loading_;                   // import chain, to catch cycles
    std::string contentDir_ = "content";
};

}  // namespace heist
