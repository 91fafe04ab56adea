#pragma once
// Reading the headless trace in tests: the values a label showed, in order.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace heist::test {

/// Every text the label at `path` took while visible, from its "text <path> = "..."" traces.
inline std::vector<std::string> labelTexts(const LogCapture& log, std::string_view path) {
    std::vector<std::string> out;
    std::string prefix = "text " + std::string(path) + " = \"";
    for (const auto& l : log.lines())
        if (l.level == LogLevel::Trace && l.text.rfind(prefix, 0) == 0)
            out.push_back(l.text.substr(prefix.size(), l.text.size() - prefix.size() - 1));
    return out;
}

}  // namespace heist::test
