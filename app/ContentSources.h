#pragma once
// ContentSources: where the objects of a built scene were written. Follows a scene file's
// object entries by name, down into the templates they instance, so a check on a built object
// can name the file and line a designer edits ("templates/missions/x.yaml:40").
//
// An object is made from a chain of entries: its entry in the file that places it and, when
// that entry instances a template, the template's root object (and that root's own template,
// and so on). Lookups go outermost first - what an instance overrides wins, as in the loader.
// Files are read once and kept; anything unreadable or malformed simply finds nothing.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DataNode.h"

namespace heist {

class ContentSources {
public:
    explicit ContentSources(std::string contentDir);
    /// Uses `text` as the file `file` (relative to the content directory) instead of the disk
    /// (tests and fuzzing).
    void addText(const std::string& file, const std::string& text);

    /// A place in a file: the file relative to the content directory, and a node in it (null
    /// when nothing was found; then `line` is 0).
    struct Where {
        std::string file;
        const DataNode* node = nullptr;
        int line = 0;

        explicit operator bool() const { return node != nullptr; }
        /// "file:line", or "file" when no line is known.
        [[nodiscard]] std::string text() const;
    };

    /// Where the object at `path` (names from the scene's roots, "Missions/Night Shift/Level")
    /// was written in `sceneFile`'s tree: its outermost entry. Not found: the nearest ancestor
    /// that was, or the scene file itself.
    Where object(const std::string& sceneFile, std::string_view path);
    /// Where the object's own definition starts: the root of the template it instances (the
    /// innermost entry), or its entry when it instances none.
    Where definition(const std::string& sceneFile, std::string_view path);
    /// Where field `field` of the object's component `type` was written, outermost first
    /// (`set:` overrides of enclosing instances, then `components:` of each entry). Not
    /// written: the component's entry, else the object.
    Where field(const std::string& sceneFile, std::string_view path, std::string_view type,
                std::string_view field);
    /// The file of the template an object instances itself ("templates/missions/x.yaml"), or
    /// empty when its entry instances none.
    std::string templateOf(const std::string& sceneFile, std::string_view path);

private:
    struct Entry {
        std::string file;
        const DataNode* node = nullptr;  // the object's map
    };
    struct Found {
        std::vector<Entry> chain;  // outermost first
        // Enclosing entries that may override with `set:`, and the depth of each in `names`.
        std::vector<std::pair<Entry, std::size_t>> ancestors;
        std::size_t depth = 0;  // names resolved
    };

    /// The root object map of template `name`, with its file; null when unusable.
    const DataNode* templateRoot(const std::string& name, std::string& fileOut);
    const DataNode* read(const std::string& file);
    /// The entry chain of one object entry: itself and the template roots below it.
    std::vector<Entry> chainOf(const Entry& e);
    std::string nameOf(const Entry& e);
    Found resolve(const std::string& sceneFile, std::string_view path);

    std::string contentDir_;
    std::map<std::string, std::unique_ptr<DataNode>> files_;  // null: unreadable
};

}  // namespace heist
