#pragma once
// Exceptions that escape game code.
//
// Every place where the engine calls into components (lifecycle and every-frame calls, hooks,
// messages, delayed calls, routines, physics callbacks, script calls) catches whatever a
// component throws, of any type, and hands it to reportUnhandledException: one
// exception-level log line "<where>: <description>", then the installed handler (the crash
// reporter files an unhandled-exception report). The game goes on with the next call.
#include <string>
#include <string_view>
#include <typeinfo>

namespace heist {

/// Readable name of a type ("std::runtime_error").
std::string demangledTypeName(const std::type_info& type);

/// Demangled type of the exception being handled ("std::runtime_error"), or empty when none
/// is. Call inside a catch block.
std::string currentExceptionType();

/// Text of the exception being handled: what() of a std::exception, the text of a thrown
/// string or C string, else "exception of type <type>". Call inside a catch block.
std::string describeCurrentException();

struct UnhandledException {
    std::string_view where;    ///< which call of which component on which object
    std::string_view type;     ///< demangled exception type, may be empty
    std::string_view message;  ///< describeCurrentException()
};

/// Receives each unhandled exception on the thread that caught it (the main thread), after
/// the log line. Null: none.
using UnhandledExceptionHandler = void (*)(const UnhandledException&);
void setUnhandledExceptionHandler(UnhandledExceptionHandler handler);

/// Reports the exception being handled as escaped from `where`. Call inside a catch block;
/// never throws.
void reportUnhandledException(std::string_view where) noexcept;

}  // namespace heist
