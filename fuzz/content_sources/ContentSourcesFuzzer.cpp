// Where check-missions finds what a designer wrote: the lookups of objects, fields and template
// roots by path, on a scene file and the templates it names, all made of the input. The input
// is the scene, then after a line "--- templates/NAME.yaml" each template file. Every path the
// scene's entries spell (and some they do not) is looked up; nothing may crash or loop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/ContentSources.h"
#include "platform/scene/YamlReader.h"

namespace {

/// Names written in `objects` / `children` lists, joined into paths, a few levels deep.
void paths(const heist::DataNode* list, const std::string& prefix, int depth,
           std::vector<std::string>& out) {
    if (!list || !list->isSequence() || depth > 4) return;
    for (const heist::DataNode& item : list->items) {
        if (!item.isMap()) continue;
        std::string name;
        if (const heist::DataNode* n = item.get("name"); n && n->isScalar()) name = n->scalar;
        if (const heist::DataNode* t = item.get("template"); name.empty() && t && t->isScalar())
            name = t->scalar;  // an unnamed instance: its template's root name, maybe
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        out.push_back(path);
        if (out.size() > 200) return;
        paths(item.get("children"), path, depth + 1, out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    heist::ContentSources sources("/nonexistent");
    std::string scene;
    std::size_t at = 0;
    std::string file = "scenes/fuzz.yaml";
    while (at <= input.size()) {
        std::size_t next = input.find("\n--- ", at);
        std::string_view part = input.substr(at, next == std::string_view::npos ? next : next - at);
        if (file == "scenes/fuzz.yaml") scene = std::string(part);
        sources.addText(file, std::string(part));
        if (next == std::string_view::npos) break;
        std::size_t eol = input.find('\n', next + 5);
        file = std::string(
            input.substr(next + 5, eol == std::string_view::npos ? eol : eol - next - 5));
        at = eol == std::string_view::npos ? input.size() + 1 : eol + 1;
    }
    std::vector<std::string> found = {"", "A", "A/B", "Missions/X/Level", "/", "a//b"};
    heist::YamlResult y = heist::readYamlText(scene, "scenes/fuzz.yaml");
    if (y.ok && y.root.isMap()) paths(y.root.get("objects"), "", 0, found);
    for (const std::string& p : found) {
        (void)sources.object("scenes/fuzz.yaml", p);
        (void)sources.definition("scenes/fuzz.yaml", p);
        (void)sources.templateOf("scenes/fuzz.yaml", p);
        (void)sources.field("scenes/fuzz.yaml", p, "MissionPlan", "steps").text();
        (void)sources.field("scenes/fuzz.yaml", p, "LevelModel_Handler", "timeAloted");
    }
    return 0;
}
