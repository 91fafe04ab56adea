// The scene loader on a template file: checked on its own (as the validator does) and
// instanced twice by a scene, with overrides, beside the game's own templates.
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
    const std::string text(reinterpret_cast<const char*>(data), size);
    heist::SceneLoader loader(HEIST_SOURCE_DIR "/content");
    // The budget works the same at any size; a small one keeps every input quick.
    loader.setMaxObjects(2000);
    loader.addTemplateText("templates/fuzz.yaml", text);
    loader.checkFaults("templates/fuzz.yaml");

    heist::Engine engine;
    heist::SceneObject* holder = engine.createObject("holder");
    holder->setActive(false);
    loader.buildText(
        "objects:\n"
        "  - template: fuzz\n"
        "    name: First\n"
        "    components: [{type: TimerScript, time: 5}]\n"
        "    children: [{name: Extra}]\n"
        "  - template: fuzz\n"
        "    set: {\"TimerScript.stopTimer\": true}\n",
        "fuzz-scene.yaml", engine, *holder);
    return 0;
}
