/*
 * Reads the build list into an ordered table of scene files and hands them, by index, to one
 * shared loader that builds them into the engine. open() takes the list whole or not at all: the
 * first problem it meets goes into `error` and the result is null. A scene's index is its position
 * in the 'scenes' list, and build() and the lookups all use it. Loader faults are logged here, so
 * callers of the build methods get just a bool.
 */
#include "platform/scene/BuildList.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/scene/YamlReader.h"

namespace heist {

std::unique_ptr<BuildList> BuildList::open(const std::string& contentDir, std::string& error,
                                           const std::string& nameForMessages) {
    const std::string full = (std::filesystem::path(contentDir) / "build.yaml").string();
    const std::string& path = nameForMessages.empty() ? full : nameForMessages;
    YamlResult r = readYamlFile(full, path);
    if (!r.ok) {
        error = r.error;
        return nullptr;
    }
    if (!r.faults.empty()) {
        error = r.faults.front();
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<BuildList> list(new BuildList(contentDir));
    const DataNode* scenes = r.root.isMap() ? r.root.get("scenes") : nullptr;
    if (!scenes || !scenes->isSequence() || scenes->items.empty()) {
        error = path + ":" + std::to_string(r.root.line) +
                ": build.yaml needs a non-empty 'scenes' list";
        return nullptr;
    }
    for (const DataNode& s : scenes->items) {
        const DataNode* name = s.isMap() ? s.get("name") : nullptr;
        const DataNode* file = s.isMap() ? s.get("file") : nullptr;
        if (!name || !file || !name->isScalar() || !file->isScalar()) {
            error = path + ":" + std::to_string(s.line) + ": a scene entry needs name and file";
            return nullptr;
        }
        list->scenes_.push_back({name->scalar, file->scalar});
    }
    // Without a scalar 'bootstrap' the name stays empty, which buildBootstrap() takes as nothing
    // to build.
    if (const DataNode* b = r.root.get("bootstrap"); b && b->isScalar())
        list->bootstrap_ = b->scalar;
    return list;
}

std::string BuildList::sceneName(int index) const {
    if (index < 0 || index >= sceneCount()) return {};
    return scenes_[static_cast<std::size_t>(index)].name;
}

int BuildList::sceneIndex(std::string_view name) const {
    // When two scenes share a name, the earlier one is found.
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool BuildList::build(int index, Engine& engine, SceneObject& holder) {
    if (index < 0 || index >= sceneCount()) return false;
    bool ok = loader_.build(scenes_[static_cast<std::size_t>(index)].file, engine, holder);
    // The loader refills its error list on each build, so it has to be read before the next one.
    for (const auto& e : loader_.errors()) Log::error(e);
    return ok;
}

bool BuildList::buildBootstrap(Engine& engine) {
    // Having no bootstrap file counts as success.
    if (bootstrap_.empty()) return true;
    return engine.buildPersistent([this](Engine& e, SceneObject& limbo) {
        bool ok = loader_.build(bootstrap_, e, limbo);
        for (const auto& err : loader_.errors()) Log::error(err);
        return ok;
    });
}

}  // namespace heist
