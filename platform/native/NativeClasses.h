#pragma once
// Native classes: objects of the platform's own code that game code reaches by class name and
// calls by method name, without arguments, as a phone game reaches its Android-side classes.
//
//   NativeClasses::global().callOnNewInstance("NativeCrashClass", "throwCppException");
//
// The desktop build registers its classes in NativeClasses::global() (see NativeCrashClass.h).
// An unknown class or method is a NativeCallError that names it; an exception thrown by the
// method itself passes through unchanged.
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace heist {

/// Base of every native class.
class NativeObject {
public:
    virtual ~NativeObject() = default;
};

/// No class or no method of that name.
class NativeCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NativeClassInfo {
    std::string name;
    std::function<std::unique_ptr<NativeObject>()> construct;
    std::map<std::string, std::function<void(NativeObject&)>, std::less<>> methods;
};

/// One constructed object of a native class; releases it when destroyed.
class NativeInstance {
public:
    NativeInstance(const NativeClassInfo& info, std::unique_ptr<NativeObject> object)
        : info_(&info), object_(std::move(object)) {}
    /// Calls `method` without arguments. Throws NativeCallError when the class has none of
    /// that name; whatever the method throws passes through.
    void call(std::string_view method);
    const std::string& className() const { return info_->name; }

private:
    const NativeClassInfo* info_;
    std::unique_ptr<NativeObject> object_;
};

class NativeClasses {
public:
    /// The process's classes, the desktop ones registered.
    static NativeClasses& global();

    /// Registers class T (default-constructible) under `name` with its methods.
    template <class T>
    void add(std::string name, const std::vector<std::pair<std::string, void (T::*)()>>& methods) {
        NativeClassInfo info;
        info.name = name;
        info.construct = [] { return std::unique_ptr<NativeObject>(std::make_unique<T>()); };
        for (const auto& entry : methods) {
            void (T::*fn)() = entry.second;
            info.methods[entry.first] = [fn](NativeObject& o) { (static_cast<T&>(o).*fn)(); };
        }
        classes_[std::move(name)] = std::make_unique<NativeClassInfo>(std::move(info));
    }

    /// Constructs an object of `className` without arguments. Throws NativeCallError when no
    /// class has that name.
    [[nodiscard]] NativeInstance construct(std::string_view className) const;

    /// Constructs an object of `className`, calls `method` on it and releases it. An exception
    /// from the call is passed on after the object has been released.
    void callOnNewInstance(std::string_view className, std::string_view method) const;

    [[nodiscard]] std::vector<std::string> classNames() const;

private:
    std::map<std::string, std::unique_ptr<NativeClassInfo>, std::less<>> classes_;
};

}  // namespace heist
