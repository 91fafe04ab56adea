#pragma once
// The argument of a call by name: none, int, float, bool, string or an object reference.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/Ref.h"

namespace heist {

class SceneObject;

enum class ArgType { None, Int, Float, Bool, String, Object };

std::string_view argTypeName(ArgType t);

class Value {
public:
    Value() = default;
    Value(int v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(static_cast<float>(v)) {}
    Value(bool v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(Ref<SceneObject> v) : v_(std::move(v)) {}

    [[nodiscard]] ArgType type() const { return static_cast<ArgType>(v_.index()); }
    [[nodiscard]] bool isNone() const { return v_.index() == 0; }

    /// Reads the value as `t`; ints widen to floats, nothing else converts.
    int asInt() const { return type() == ArgType::Int ? std::get<int>(v_) : 0; }
    float asFloat() const {
        if (type() == ArgType::Float) return std::get<float>(v_);
        if (type() == ArgType::Int) return static_cast<float>(std::get<int>(v_));
        return 0.f;
    }
    bool asBool() const { return type() == ArgType::Bool && std::get<bool>(v_); }
    std::string asString() const {
        return type() == ArgType::String ? std::get<std::string>(v_) : std::string();
    }
    SceneObject* asObject() const;

    /// True when this value can be passed where `t` is expected.
    [[nodiscard]] bool fits(ArgType t) const {
        return type() == t || (t == ArgType::Float && type() == ArgType::Int);
    }

    /// Parses `text` as a value of type `t` (objects are not parsed here). Empty on bad text,
    /// an int beyond int's range, or a float that is not finite (nan, inf, overflow).
    static std::optional<Value> parse(ArgType t, std::string_view text);

    std::string toString() const;

private:
    std::variant<std::monostate, int, float, bool, std::string, Ref<SceneObject>> v_;
};

}  // namespace heist
