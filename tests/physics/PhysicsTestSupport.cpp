/*
 * Joins recorded callbacks with single spaces; an empty list gives "".
 */
#include "tests/physics/PhysicsTestSupport.h"

namespace heist::test {

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

}  // namespace heist::test
