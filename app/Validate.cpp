#include "app/Validate.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/GameComponents.h"
#include "platform/scene/BuildList.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/YamlReader.h"

namespace fs = std::filesystem;

namespace heist {

int validateContent(const std::string& contentDir, std::ostream& out) {
    registerAllComponents();
    int faults = 0;
    std::string error;
    auto list = BuildList::open(contentDir, error);
    if (!list) {
        out << error << "\n";
        ++faults;
    } else {
        for (const auto& e : list->scenes())
            if (!fs::exists(fs::path(contentDir) / e.file)) {
                out << (fs::path(contentDir) / "build.yaml").string() << ": scene '" << e.name
                    << "': no file '" << e.file << "'\n";
                ++faults;
            }
    }
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(contentDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".yaml") continue;
        std::string rel = fs::relative(it->path(), contentDir).generic_string();
        if (rel == "build.yaml") continue;
        files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    SceneLoader loader(contentDir);
    int checked = 0;
    for (const auto& rel : files) {
        // Only scene files (an 'objects' list) and templates are content; other YAML (input
        // maps and the like) is not ours to judge here.
        if (!rel.starts_with("templates/")) {
            YamlResult y = readYamlFile((fs::path(contentDir) / rel).string());
            if (y.ok && !(y.root.isMap() && y.root.get("objects"))) continue;
        }
        ++checked;
        for (const auto& msg : loader.check(rel)) {
            out << msg << "\n";
            ++faults;
        }
    }
    out << checked << " files checked, " << faults << (faults == 1 ? " fault" : " faults") << "\n";
    return faults;
}

}  // namespace heist
