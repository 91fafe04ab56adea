#pragma once
// The engine's one seedable random generator. Every random draw of the game comes from here so
// that a headless run with --seed replays exactly.
#include <cstdint>
#include <random>

namespace heist {

class Random {
public:
    static void seed(std::uint64_t s);
    /// Uniform int in [lo, hi] (both inclusive). Returns lo when hi < lo.
    static int range(int lo, int hi);
    /// Uniform float in [lo, hi].
    static float rangeFloat(float lo, float hi);
    /// Uniform float in [0, 1).
    static float value();

private:
    static std::mt19937_64& gen();
};

}  // namespace heist
