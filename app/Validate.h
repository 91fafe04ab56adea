#pragma once
#include <ostream>
#include <string>

namespace heist {
/// Loads every scene file and template under `contentDir` without running anything and prints
/// every fault. Returns the number of faults.
int validateContent(const std::string& contentDir, std::ostream& out);
}  // namespace heist
