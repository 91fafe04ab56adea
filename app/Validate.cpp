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
    // Every message names files relative to the checked folder, as designers know them.
    std::vector<LoadFault> faults;
    auto fault = [&faults](std::string message) {
        SceneLoader::mergeFault(faults, LoadFault{std::move(message), {}});
    };
    std::string error;
    auto list = BuildList::open(contentDir, error, "build.yaml");
    if (!list) {
        fault(error);
    } else {
        for (const auto& e : list->scenes())
            if (!fs::exists(fs::path(contentDir) / e.file))
                fault("build.yaml: scene '" + e.name + "': no file '" + e.file + "'");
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
        // maps and the like) is not ours to judge here. A file that does not parse is checked,
        // so its syntax error shows; the files after it are checked all the same.
        if (!rel.starts_with("templates/")) {
            YamlResult y = readYamlFile((fs::path(contentDir) / rel).string(), rel);
            if (y.ok && !(y.root.isMap() && y.root.get("objects"))) continue;
        }
        ++checked;
        // A template's fault met through each scene that instances it and through the
        // template itself is one line, with the places it was instanced.
        for (const auto& f : loader.checkFaults(rel)) SceneLoader::mergeFault(faults, f);
    }
    for (const auto& f : faults) out << f.text() << "\n";
    const int n = static_cast<int>(faults.size());
    out << checked << " files checked, " << n << (n == 1 ? " fault" : " faults") << "\n";
    return n;
}

}  // namespace heist
