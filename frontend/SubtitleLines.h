#pragma once
// SubtitleLines: what every spoken clip says, read from a lines file under content/
// (audio/voices/lines.yaml, written beside the clips by tools/art/make_voices.py):
//
//   audio/voices/guard_a/alert_1.ogg:     # the clip's path under content/
//     speaker: guard_a                    # the voice
//     name: Guard                         # who a subtitle says is speaking
//     kind: alert                         # alert, taunt, stay, follow, joke
//     text: "Hey! Stop right there!"
//
// Scene files name a lines file as a field (`lines: audio/voices/lines.yaml`); a file with
// faults is reported where it is named, as any other content fault.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/SoundClip.h"
#include "platform/core/Registry.h"

namespace heist {

struct SpokenLine {
    std::string speaker;
    std::string name;
    std::string kind;
    std::string text;
};

class SubtitleLines {
public:
    /// Reads `relativePath` under `contentDir`. Faults go to `faults` as "file:line: what"; an
    /// entry with a fault is left out, and an unreadable file gives an empty catalogue.
    static std::shared_ptr<const SubtitleLines> read(const std::string& contentDir,
                                                     const std::string& relativePath,
                                                     std::vector<std::string>& faults);

    /// The line a clip speaks (matched by the clip's file), or null.
    const SpokenLine* find(const SoundClip& clip) const;
    /// The line of the clip at `relativePath` under the content directory, or null.
    const SpokenLine* find(const std::string& relativePath) const;
    std::size_t size() const { return byPath_.size(); }

private:
    std::map<std::string, SpokenLine> byPath_;  // the clip file as loadClip names it
    std::string contentDir_;
};

/// A lines file named in a scene: the catalogue it holds (shared between the scenes naming it).
struct SubtitleLinesRef {
    std::string path;  ///< under content/
    std::shared_ptr<const SubtitleLines> lines;
};

template <>
struct FieldCodec<SubtitleLinesRef> {
    static constexpr const char* name = "lines file";
    static bool decode(const DataNode& n, SubtitleLinesRef& out, LoadContext& ctx);
};
template <>
struct FieldText<SubtitleLinesRef> {
    static std::string write(const SubtitleLinesRef& r) {
        return r.path.empty() ? std::string("none") : r.path;
    }
};

}  // namespace heist
