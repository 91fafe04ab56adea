/*
 * Draws numbers from one shared generator with a fixed starting seed, so unseeded runs repeat the
 * same sequence too.
 */
#include "platform/core/Random.h"

namespace heist {

std::mt19937_64& Random::gen() {
    static std::mt19937_64 g(12345);
    return g;
}

void Random::seed(std::uint64_t s) {
    gen().seed(s);
}

int Random::range(int lo, int hi) {
    // The distribution requires lo <= hi; this early return takes no draw.
    if (hi < lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi)(gen());
}

float Random::rangeFloat(float lo, float hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(gen());
}

float Random::value() {
    return std::uniform_real_distribution<float>(0.f, 1.f)(gen());
}

}  // namespace heist
