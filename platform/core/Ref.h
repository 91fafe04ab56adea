#pragma once
// Weak handles between objects.
//
// Objects and components are owned by the scene graph (shared_ptr inside their parent or the
// engine). Everything else holds a Ref: it reads null once the target is destroyed - from the
// destroy call on, not only once the memory is gone - so no reference ever dangles.
#include <memory>
#include <type_traits>

namespace heist {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : p_(p) {}
    /// From a live object or component; a null pointer gives an empty Ref.
    Ref(T* p) {
        if (p) p_ = std::static_pointer_cast<T>(p->selfShared());
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : p_(other.weak()) {}

    /// The target, or null when unset or destroyed. Valid until the end of the current frame.
    [[nodiscard]] T* get() const {
        T* t = p_.lock().get();
        return (t && !t->destroyed()) ? t : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { p_.reset(); }

    const std::weak_ptr<T>& weak() const { return p_; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    std::weak_ptr<T> p_;
};

}  // namespace heist
