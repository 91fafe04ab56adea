/*
 * Parses a lines file into a map from full clip path to spoken line, and lets scene fields refer
 * to such a file by path. Decoding a field looks in a cache first and calls read only for a file
 * not seen before; the resulting catalogue is immutable and shared. Faults are kept beside the
 * catalogue, so the good entries stay usable while each scene naming the file still gets the
 * reports.
 */
#include "frontend/SubtitleLines.h"

#include <filesystem>

#include "platform/core/DataNode.h"
#include "platform/scene/YamlReader.h"

namespace heist {

namespace fs = std::filesystem;

// The result is never null: a file that can't be read or has the wrong shape yields an empty
// catalogue plus a fault.
std::shared_ptr<const SubtitleLines> SubtitleLines::read(const std::string& contentDir,
                                                         const std::string& relativePath,
                                                         std::vector<std::string>& faults) {
    auto out = std::make_shared<SubtitleLines>();
    out->contentDir_ = contentDir;
    const std::string file = (fs::path(contentDir) / relativePath).string();
    YamlResult y = readYamlFile(file, relativePath);
    if (!y.ok) {
        faults.push_back(y.error);
        return out;
    }
    // A file that parsed can still carry faults from the reader; they are passed on and the
    // entries are read anyway.
    faults.insert(faults.end(), y.faults.begin(), y.faults.end());
    auto fault = [&](const DataNode& n, const std::string& what) {
        faults.push_back(relativePath + ":" + std::to_string(n.line) + ": " + what);
    };
    // An empty file is a valid, empty catalogue and raises no fault.
    if (y.root.isNull()) return out;
    if (!y.root.isMap()) {
        fault(y.root, "a lines file maps clip paths to {speaker, name, kind, text}");
        return out;
    }
    for (const auto& [clip, entry] : y.root.entries) {
        if (!entry.isMap()) {
            fault(entry, "'" + clip + "': expected {speaker, name, kind, text}");
            continue;
        }
        SpokenLine line;
        // Checking goes on after a fault, so one load reports everything wrong with an entry; the
        // flag only keeps the entry out of the map.
        bool ok = true;
        for (const auto& [key, value] : entry.entries) {
            std::string* dst = key == "speaker" ? &line.speaker
                               : key == "name"  ? &line.name
                               : key == "kind"  ? &line.kind
                               : key == "text"  ? &line.text
                                                : nullptr;
            if (!dst) {
                fault(value,
                      "'" + clip + "': unknown key '" + key + "' (speaker, name, kind, text)");
                ok = false;
            } else if (!value.isScalar()) {
                fault(value, "'" + clip + "': " + key + " must be text");
                ok = false;
            } else {
                *dst = value.scalar;
            }
        }
        // Text is the one required key; speaker, name and kind may be absent and stay empty.
        if (line.text.empty()) {
            fault(entry, "'" + clip + "': no text");
            ok = false;
        }
        if (!fs::is_regular_file(fs::path(contentDir) / clip)) {
            fault(entry, "no sound file '" + clip + "'");
            ok = false;
        }
        // The key is the content directory joined with the clip path, so "content" and "a/b.ogg"
        // give "content/a/b.ogg" on a system with forward slashes. Both find methods compare this
        // string exactly, so a differently spelled path to the same file does not match.
        if (ok) out->byPath_[(fs::path(contentDir) / clip).string()] = std::move(line);
    }
    return out;
}

const SpokenLine* SubtitleLines::find(const SoundClip& clip) const {
    auto it = byPath_.find(clip.path);
    return it == byPath_.end() ? nullptr : &it->second;
}

// Joins the path the same way as read does, which is what makes the two strings equal.
const SpokenLine* SubtitleLines::find(const std::string& relativePath) const {
    auto it = byPath_.find((fs::path(contentDir_) / relativePath).string());
    return it == byPath_.end() ? nullptr : &it->second;
}

bool FieldCodec<SubtitleLinesRef>::decode(const DataNode& n, SubtitleLinesRef& out,
                                          LoadContext& ctx) {
    // No value means no lines file: the reference is cleared and decoding succeeds.
    if (n.isNull() || (n.isScalar() && n.scalar.empty())) {
        out = {};
        return true;
    }
    if (!n.isScalar()) {
        ctx.error(n, "expected the path of a lines file under the content directory");
        return false;
    }
    // Read once per content directory and file: every scene naming it shares the catalogue.
    struct Cached {
        std::shared_ptr<const SubtitleLines> lines;
        std::vector<std::string> faults;
    };
    // Entries stay for the life of the process, so a file edited on disk is not read again until a
    // restart. The key includes the content directory, which keeps equal relative paths under
    // different directories apart.
    static std::map<std::string, Cached> cache;
    const std::string key = (fs::path(ctx.contentDir()) / n.scalar).string();
    auto it = cache.find(key);
    if (it == cache.end()) {
        Cached c;
        c.lines = SubtitleLines::read(ctx.contentDir(), n.scalar, c.faults);
        it = cache.emplace(key, std::move(c)).first;
    }
    // Runs on a cache hit too, so a faulty file is reported at every place that names it, not just
    // the first.
    for (const std::string& f : it->second.faults) ctx.error(n, "in the lines file: " + f);
    // Filled in even when faults make the result false, so the entries that passed remain
    // reachable.
    out.path = n.scalar;
    out.lines = it->second.lines;
    return it->second.faults.empty();
}

}  // namespace heist
