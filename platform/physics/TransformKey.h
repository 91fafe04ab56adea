#pragma once
// A cheap fingerprint of an object's world transform: it changes whenever the object or one of
// its ancestors changes its transform or the object changes its parent. Services that follow
// objects (physics, navigation) compare it instead of recomputing world poses.
#include <cstdint>

namespace heist {

class SceneObject;

std::uint64_t transformChainKey(const SceneObject* o);

}  // namespace heist
