// The script parser, and every action it accepts run against an empty game.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/GameComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/runner/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        heist::registerAllComponents();
        heist::Log::setSink([](heist::LogLevel, std::string_view) {});
        return true;
    }();
    (void)ready;
    std::string error;
    auto script =
        heist::Script::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
    if (!script) return 0;
    heist::Engine engine;
    // Each action is run with its own time as the clock, so a late one needs no waiting. One step
    // of a sixtieth of a second follows each, letting its effects play out before the next; the
    // step count equals the action count.
    for (const auto& a : script->actions()) {
        script->runDue(engine, a.time);
        engine.step(1.0 / 60);
    }
    return 0;
}
