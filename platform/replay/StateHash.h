#pragma once
// A fingerprint of the game state, for checking that a replay runs exactly as the recorded run
// did: every object's name, activity, tag, world position and rotation (bit for bit), every
// label's text (the countdown, the coins on screen), every field the registry can read of a
// running component, the save and the clock. One hash per root object of the scene and of the
// persistent objects, so a difference can be named.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace heist {

class Engine;

struct StateHash {
    std::uint64_t total = 0;
    std::vector<std::pair<std::string, std::uint64_t>> parts;  ///< "roots/<name>", "save", "clock"
};

StateHash hashGameState(Engine& engine);

/// FNV-1a, 64 bits: the hash every part of the fingerprint uses.
class Fnv64 {
public:
    void bytes(const void* data, std::size_t n);
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    void text(const std::string& s) {
        value(s.size());
        bytes(s.data(), s.size());
    }
    std::uint64_t digest() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace heist
