#pragma once
// RunningList: the running components of one type, kept by the components themselves as they
// are enabled and disabled (O(1) each), so the renderer finds them every frame without walking
// the scene. Components of every engine share a list; readers filter by engine.
#include <vector>

namespace heist {

template <class T>
class RunningList {
public:
    /// Adds `c` unless its `slot` says it is in already.
    void add(T* c, int& slot) {
        if (slot >= 0) return;
        slot = static_cast<int>(items_.size());
        items_.push_back(c);
    }
    /// Takes `c` out (swap-remove; order does not matter to readers). `slotOf` gives the slot
    /// field of the component moved into the gap.
    template <class SlotOf>
    void remove(int& slot, SlotOf slotOf) {
        if (slot < 0) return;
        T* last = items_.back();
        items_[static_cast<std::size_t>(slot)] = last;
        slotOf(*last) = slot;
        items_.pop_back();
        slot = -1;
    }
    const std::vector<T*>& items() const { return items_; }

private:
    std::vector<T*> items_;
};

}  // namespace heist
