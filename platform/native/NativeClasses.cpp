/*
 * Finds native classes and their methods by name and runs them through the functions stored at
 * registration. A name that is missing throws an error listing the names that exist.
 */
#include "platform/native/NativeClasses.h"

#include <exception>

#include "platform/native/NativeCrashClass.h"

namespace heist {

namespace {
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}
}  // namespace

void NativeInstance::call(std::string_view method) {
    auto it = info_->methods.find(method);
    if (it == info_->methods.end()) {
        std::vector<std::string> names;
        for (const auto& m : info_->methods) names.push_back(m.first);
        throw NativeCallError("native class '" + info_->name + "' has no method '" +
                              std::string(method) + "' (it has: " + joined(names) + ")");
    }
    it->second(*object_);
}

NativeClasses& NativeClasses::global() {
    // Runs once, on first use, and C++ makes other threads wait for it, so callers find the crash
    // class already registered.
    static NativeClasses classes = [] {
        NativeClasses c;
        NativeCrashClass::registerIn(c);
        return c;
    }();
    return classes;
}

NativeInstance NativeClasses::construct(std::string_view className) const {
    auto it = classes_.find(className);
    if (it == classes_.end())
        throw NativeCallError("no native class '" + std::string(className) +
                              "' (there are: " + joined(classNames()) + ")");
    // The instance points to the class entry, so it must not outlive this registry or a second add
    // under the same name, which replaces the entry.
    return NativeInstance(*it->second, it->second->construct());
}

void NativeClasses::callOnNewInstance(std::string_view className, std::string_view method) const {
    // Stays null when the call returns normally. A failure in construct is not held here but
    // leaves at once, as there is no object to release yet.
    std::exception_ptr failure;
    {
        NativeInstance instance = construct(className);
        try {
            instance.call(method);
        } catch (...) {
            failure = std::current_exception();
        }
    }  // released here, before the caller hears of a failure
    if (failure) std::rethrow_exception(failure);
}

std::vector<std::string> NativeClasses::classNames() const {
    std::vector<std::string> names;
    for (const auto& c : classes_) names.push_back(c.first);
    return names;
}

}  // namespace heist
