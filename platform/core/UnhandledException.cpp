/*
 * Turns the exception being handled into a type name and a text, logs them, then passes them to
 * one process-wide handler. The description is found by rethrowing the exception and catching it
 * again by type, so it depends on being called while a handler is active.
 */
#include "platform/core/UnhandledException.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "platform/core/Log.h"

namespace heist {

namespace {
std::atomic<UnhandledExceptionHandler> gHandler{nullptr};
}  // namespace

std::string demangledTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence the free deleter. On failure the
    // mangled name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string currentExceptionType() {
    const std::type_info* t = abi::__cxa_current_exception_type();
    return t ? demangledTypeName(*t) : std::string();
}

std::string describeCurrentException() {
    try {
        // With no exception being handled, this bare throw would end the process through
        // std::terminate.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& s) {
        return s;
    } catch (const char* s) {
        return s ? s : "(null)";
    } catch (...) {
        std::string type = currentExceptionType();
        return "exception of type " + (type.empty() ? std::string("unknown") : type);
    }
}

void setUnhandledExceptionHandler(UnhandledExceptionHandler handler) {
    gHandler.store(handler, std::memory_order_release);
}

void reportUnhandledException(std::string_view where) noexcept {
    // The function is noexcept, so a throw from logging or from the handler must also be swallowed
    // here. The handler gets views of local strings; it must copy what it keeps beyond the call.
    try {
        std::string type = currentExceptionType();
        std::string message = describeCurrentException();
        Log::exception(std::string(where) + ": " + message);
        if (UnhandledExceptionHandler h = gHandler.load(std::memory_order_acquire))
            h(UnhandledException{where, type, message});
    } catch (...) {
        // Out of memory while describing the failure: nothing more can be said.
    }
}

}  // namespace heist
