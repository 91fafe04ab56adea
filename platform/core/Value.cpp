/*
 * Converts call arguments between text and typed values. Parsing takes the expected type from the
 * caller and demands that the whole text match it; printing goes by the type the value holds.
 * Objects go one way: they print as a scene path but do not parse.
 */
#include "platform/core/Value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/core/SceneObject.h"

namespace heist {

SceneObject* Value::asObject() const {
    return type() == ArgType::Object ? std::get<Ref<SceneObject>>(v_).get() : nullptr;
}

std::string_view argTypeName(ArgType t) {
    switch (t) {
        case ArgType::None:
            return "none";
        case ArgType::Int:
            return "int";
        case ArgType::Float:
            return "float";
        case ArgType::Bool:
            return "bool";
        case ArgType::String:
            return "string";
        case ArgType::Object:
            return "object";
    }
    // Reached only by a number cast to ArgType that matches no enumerator.
    return "?";
}

std::optional<Value> Value::parse(ArgType t, std::string_view text) {
    switch (t) {
        case ArgType::None:
            if (text.empty()) return Value();
            return std::nullopt;
        case ArgType::Int: {
            int v = 0;
            auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // The end test rejects trailing text: "12x" stops at the x. "2147483648" fails through
            // ec where int has 32 bits, and a leading plus or blank is refused as well.
            if (ec != std::errc() || p != text.data() + text.size() || text.empty())
                return std::nullopt;
            return Value(v);
        }
        case ArgType::Float: {
            // strtof needs a terminated string, which a view does not promise. Comparing end with
            // the full size also rejects text containing a null character, since conversion stops
            // there.
            std::string s(text);
            char* end = nullptr;
            float v = std::strtof(s.c_str(), &end);
            if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
            if (!std::isfinite(v)) return std::nullopt;  // nan, inf and overflow
            return Value(v);
        }
        case ArgType::Bool:
            // Case matters: "True" is refused, and so is any number other than 1 or 0.
            if (text == "true" || text == "1") return Value(true);
            if (text == "false" || text == "0") return Value(false);
            return std::nullopt;
        case ArgType::String:
            return Value(std::string(text));
        case ArgType::Object:
            return std::nullopt;
    }
    return std::nullopt;
}

std::string Value::toString() const {
    std::ostringstream os;
    switch (type()) {
        case ArgType::None:
            return "";
        case ArgType::Int:
            os << asInt();
            break;
        case ArgType::Float:
            // The stream's default precision is six significant digits, so 0.1234567 prints as
            // 0.123457 and parsing the text may not give back the same float.
            os << asFloat();
            break;
        case ArgType::Bool:
            return asBool() ? "true" : "false";
        case ArgType::String:
            return asString();
        case ArgType::Object: {
            SceneObject* o = asObject();
            return o ? o->path() : "<none>";
        }
    }
    return os.str();
}

}  // namespace heist
