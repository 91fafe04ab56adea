// Replay files: whatever the parser accepts must write back to text it reads again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto r = heist::ReplayFile::parse(std::string(reinterpret_cast<const char*>(data), size),
                                      "fuzz", error);
    if (!r) return 0;
    const std::string text = r->toText();
    auto again = heist::ReplayFile::parse(text, "fuzz", error);
    if (!again || again->toText() != text) std::abort();
    return 0;
}
