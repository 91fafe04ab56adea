#pragma once
// The build list: which scene files the game has, by index, and the shared start-up file.
//
// content/build.yaml:
//   bootstrap: bootstrap.yaml          # objects created once at start, kept across loads
//   scenes:
//     - {name: splash, file: scenes/splash.yaml}     # index 0
//     - {name: menu, file: scenes/menu.yaml}         # index 1
//     - {name: gameplay, file: scenes/gameplay.yaml} # index 2
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace heist {

class BuildList final : public SceneProvider {
public:
    struct Entry {
        std::string name;
        std::string file;
    };

    /// Reads `contentDir`/build.yaml. Null with `error` filled when it is missing or bad;
    /// messages name the file as `nameForMessages` (empty: its full path).
    static std::unique_ptr<BuildList> open(const std::string& contentDir, std::string& error,
                                           const std::string& nameForMessages = {});

    int sceneCount() const override { return static_cast<int>(scenes_.size()); }
    std::string sceneName(int index) const override;
    int sceneIndex(std::string_view name) const override;
    bool build(int index, Engine& engine, SceneObject& holder) override;

    /// Builds the bootstrap objects into the engine's persistent root.
    bool buildBootstrap(Engine& engine);
    const std::string& bootstrapFile() const { return bootstrap_; }
    const std::vector<Entry>& scenes() const { return scenes_; }
    SceneLoader& loader() { return loader_; }

private:
    explicit BuildList(std::string contentDir) : loader_(std::move(contentDir)) {}
    SceneLoader loader_;
    std::string bootstrap_;
    std::vector<Entry> scenes_;
};

}  // namespace heist
