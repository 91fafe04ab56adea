#include "bench/npc/BenchSupport.h"
namespace heist::bench {
void runGuards(int, double) {}
}  // namespace heist::bench
