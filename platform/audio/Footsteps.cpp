/*
 * Reads a YAML map of surfaces to sound clips and picks a random clip for a step on a surface.
 * read collects faults and keeps what is usable, shared caches one library per content directory,
 * and pick goes through setFor, which turns to the fallback set for an unlisted surface. Libraries
 * are handed out as const; the only state of a walker is the index it passes to pick.
 */
#include "platform/audio/Footsteps.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/YamlReader.h"

namespace fs = std::filesystem;

namespace heist {

std::shared_ptr<const Footsteps> Footsteps::read(const std::string& contentDir,
                                                 const std::string& relativePath,
                                                 std::vector<std::string>& faults) {
    auto out = std::make_shared<Footsteps>();
    const std::string file = (fs::path(contentDir) / relativePath).string();
    YamlResult y = readYamlFile(file);
    // The caller gets an empty library rather than null, here and at the other early returns.
    if (!y.ok) {
        faults.push_back(y.error);
        return out;
    }
    faults.insert(faults.end(), y.faults.begin(), y.faults.end());  // keys given twice
    auto fault = [&](const DataNode& n, const std::string& what) {
        faults.push_back(file + ":" + std::to_string(n.line) + ": " + what);
    };
    if (!y.root.isMap()) {
        fault(y.root, "a footstep file is a map with fallback and sets");
        return out;
    }
    const DataNode* sets = nullptr;
    const DataNode* fallback = nullptr;
    for (const auto& [key, value] : y.root.entries) {
        if (key == "sets")
            sets = &value;
        else if (key == "fallback")
            fallback = &value;
        else
            fault(value, "unknown key '" + key + "' (fallback, sets)");
    }
    if (!sets || !sets->isMap()) {
        fault(sets ? *sets : y.root, "'sets' must map surface names to lists of clips");
        return out;
    }
    for (const auto& [surface, clips] : sets->entries) {
        if (!clips.isSequence() || clips.items.empty()) {
            fault(clips, "surface '" + surface + "': expected a list of one or more clips");
            continue;
        }
        FootstepSet set{surface, {}};
        // A bad clip is skipped alone, so the surface keeps its other clips.
        for (const DataNode& c : clips.items) {
            if (!c.isScalar() || c.scalar.empty()) {
                fault(c, "surface '" + surface + "': a clip is a path under the content folder");
                continue;
            }
            if (!fs::is_regular_file(fs::path(contentDir) / c.scalar)) {
                fault(c, "surface '" + surface + "': no sound file '" + c.scalar + "'");
                continue;
            }
            set.clips.push_back(loadClip(contentDir, c.scalar));
        }
        // A surface left with no clips is dropped, so the fallback check below, which runs on the
        // kept sets, also refuses it as fallback.
        if (!set.clips.empty()) out->sets_.push_back(std::move(set));
    }
    if (!fallback || !fallback->isScalar()) {
        fault(fallback ? *fallback : y.root, "'fallback' must name one of the sets");
    } else if (std::none_of(out->sets_.begin(), out->sets_.end(),
                            [&](const FootstepSet& s) { return s.surface == fallback->scalar; })) {
        fault(*fallback, "fallback '" + fallback->scalar + "' is not one of the sets");
    } else {
        out->fallback_ = fallback->scalar;
    }
    return out;
}

std::shared_ptr<const Footsteps> Footsteps::shared(const std::string& contentDir) {
    static std::map<std::string, std::shared_ptr<const Footsteps>> cache;  // main thread only
    auto it = cache.find(contentDir);
    if (it != cache.end()) return it->second;
    std::vector<std::string> faults;
    auto steps = read(contentDir, "audio/footsteps.yaml", faults);
    for (const auto& f : faults) Log::error(f);
    // A library with faults is cached too, so its errors are logged once and the file is not read
    // again while the program runs.
    cache[contentDir] = steps;
    return steps;
}

const FootstepSet* Footsteps::setFor(std::string_view surface) const {
    const FootstepSet* fallback = nullptr;
    // One pass serves both lookups: an exact match returns at once, and the fallback set is
    // remembered in case none comes.
    for (const FootstepSet& s : sets_) {
        if (s.surface == surface) return &s;
        if (s.surface == fallback_) fallback = &s;
    }
    return fallback;
}

ClipRef Footsteps::pick(std::string_view surface, int& previous) const {
    const FootstepSet* set = setFor(surface);
    // Without a set, previous stays as it was.
    if (!set || set->clips.empty()) return nullptr;
    const int n = static_cast<int>(set->clips.size());
    int i = 0;
    // With 3 clips and previous 1 the draw is 0 or 1, and 1 moves up to 2, leaving 0 and 2. An
    // index outside this set, such as -1 or one from a longer set, leads to the full draw.
    if (n > 1 && previous >= 0 && previous < n) {
        // One fewer choice than clips, shifted past the last one: never the same step twice.
        i = Random::range(0, n - 2);
        if (i >= previous) ++i;
    } else if (n > 1) {
        i = Random::range(0, n - 1);
    }
    previous = i;
    return set->clips[static_cast<std::size_t>(i)];
}

}  // namespace heist
