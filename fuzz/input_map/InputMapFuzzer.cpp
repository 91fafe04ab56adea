// The control mapping file: parsed, and whatever parses must come back the same through the
// file form the game writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/input/InputMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto map = heist::InputMap::parse(std::string(reinterpret_cast<const char*>(data), size),
                                      "input.yaml", error);
    if (!map) return 0;
    const std::string written = map->toYaml();
    auto again = heist::InputMap::parse(written, "written.yaml", error);
    if (!again || again->toYaml() != written) std::abort();
    return 0;
}
