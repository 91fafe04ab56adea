/*
 * Turns a content path into a parsed animation file or a list of faults, and remembers either
 * result under the full path. load() resolves the path, looks it up, then picks the glTF loader or
 * the YAML reader by extension. A YAML file may import others, which come back through load() and
 * so are cached as well, while loading_ holds the chain of files still being read.
 */
#include "platform/anim/AnimLibrary.h"

#include <algorithm>
#include <filesystem>

#include "platform/anim/AnimFileReader.h"
#include "platform/render/ModelAnimation.h"
#include "platform/scene/YamlReader.h"

namespace heist {

namespace {
constexpr std::size_t kMaxImportDepth = 8;

bool isModel(const std::string& path) {
    auto ext = std::filesystem::path(path).extension().string();
    return ext == ".gltf" || ext == ".glb";
}
}  // namespace

AnimLibrary& AnimLibrary::global() {
    static AnimLibrary lib;
    return lib;
}

// The returned reference stays good while further files load, since std::map does not move its
// nodes on insertion; clear() ends it.
const AnimLibrary::Entry& AnimLibrary::load(const std::string& contentDir,
                                            const std::string& path) {
    std::filesystem::path p(path);
    const std::string full =
        p.is_absolute() ? path
                        : (std::filesystem::path(contentDir) / p).lexically_normal().string();
    if (auto it = entries_.find(full); it != entries_.end()) return it->second;

    Entry e;
    std::error_code ec;
    if (path.empty()) {
        e.faults.push_back("an animation file path is empty");
    } else if (!std::filesystem::is_regular_file(full, ec)) {
        e.faults.push_back(path + ": no such file under the content directory");
    } else if (isModel(path)) {
        std::vector<ModelAnimation> anims;
        std::string error;
#ifdef HEIST_ANIM_NO_MODELS
        error = path + ": this build reads no glTF models";
        const bool read = false;
#else
        const bool read = loadModelAnimations(full, anims, error);
#endif
        if (!read)
            e.faults.push_back(error);
        else if (anims.empty())
            e.faults.push_back(path + ": the model has no animations");
        else
            e.file = animFileFromModel(anims, path);
    } else {
        YamlResult y = readYamlFile(full);
        if (!y.ok) {
            // The reader names the full path; messages name files as the content does.
            std::string msg = y.error;
            // With doors.yaml under content, a message starting "content/doors.yaml:3:" becomes
            // "doors.yaml:3:".
            if (msg.starts_with(full)) msg = path + msg.substr(full.size());
            e.faults.push_back(msg);
        } else {
            // On the chain for just as long as the file is being read, so the importer below can
            // recognise it.
            loading_.push_back(full);
            AnimImporter import = [&](const std::string& other, std::string& error) {
                std::filesystem::path op(other);
                std::string otherFull =
                    op.is_absolute()
                        ? other
                        : (std::filesystem::path(contentDir) / op).lexically_normal().string();
                // Tested before load(), because a file still being read has no entry yet and would
                // be read again without end.
                if (std::find(loading_.begin(), loading_.end(), otherFull) != loading_.end()) {
                    error = "imports itself (through a cycle of imports)";
                    return std::shared_ptr<const AnimFile>();
                }
                // The chain counts the outermost file, so eight files may nest and an import made
                // by the eighth is refused.
                if (loading_.size() >= kMaxImportDepth) {
                    error = "imports nested too deep";
                    return std::shared_ptr<const AnimFile>();
                }
                const Entry& sub = load(contentDir, other);
                if (!sub.file) {
                    error = sub.faults.empty() ? "cannot be loaded" : sub.faults.front();
                    // Three faults give the first one followed by "(and 2 more)".
                    if (sub.faults.size() > 1)
                        error += " (and " + std::to_string(sub.faults.size() - 1) + " more)";
                }
                return sub.file;
            };
            e.file = readAnimFile(y.root, path, import, e.faults);
            loading_.pop_back();
        }
    }
    return entries_.emplace(full, std::move(e)).first->second;
}

}  // namespace heist
