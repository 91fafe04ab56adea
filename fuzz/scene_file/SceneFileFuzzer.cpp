// The scene loader on a scene file, with templates of the input's own beside the game's.
//
// Input: the scene file's text, then any number of template files, each after a line
// "#@templates/NAME.yaml" (a YAML comment, so a plain scene file is a valid input). The scene
// is built as the validator builds it: under an inactive holder, so no component runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/GameComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        heist::registerAllComponents();
        heist::Log::setSink([](heist::LogLevel, std::string_view) {});
        return true;
    }();
    (void)ready;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    heist::SceneLoader loader(HEIST_SOURCE_DIR "/content");
    // The budget works the same at any size; a small one keeps every input quick.
    loader.setMaxObjects(2000);
    constexpr std::string_view kMark = "\n#@";
    std::size_t end = input.find(kMark);
    const std::string scene(input.substr(0, end));
    while (end != std::string_view::npos) {
        const std::size_t nameAt = end + kMark.size();
        const std::size_t nameEnd = input.find('\n', nameAt);
        const std::string name(input.substr(nameAt, nameEnd - nameAt));
        end = nameEnd == std::string_view::npos ? nameEnd : input.find(kMark, nameEnd);
        const std::size_t textAt = nameEnd == std::string_view::npos ? input.size() : nameEnd + 1;
        loader.addTemplateText(name, std::string(input.substr(textAt, end - textAt)));
    }
    heist::Engine engine;
    heist::SceneObject* holder = engine.createObject("holder");
    holder->setActive(false);
    loader.buildText(scene, "fuzz.yaml", engine, *holder);
    return 0;
}
