#pragma once
// The one registry of component types: their names, their fields (what scene files set) and
// their public operations with zero or one argument (what buttons, hooks, messages, delayed
// calls and scripts call by name).
//
// A component type describes itself in a static `reflect` function:
//
//   void TimerScript::reflect(TypeBuilder<TimerScript>& t) {
//       t.field("timeLeft", &TimerScript::timeLeft).range(0, 86400)
//        .op("StopTimer", &TimerScript::StopTimer);
//   }
//   // once at start-up:  TypeRegistry::global().add<TimerScript>("TimerScript");
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/DataNode.h"
#include "platform/core/ScriptComponent.h"
#include "platform/core/Value.h"

namespace heist {

class ScriptComponent;
class SceneObject;
class LoadContext;

/// The values a numeric field accepts, bounds included.
struct FieldRange {
    double min = 0;
    double max = 0;
};

struct FieldInfo {
    std::string name;
    std::string typeName;  ///< for messages and the validator ("int", "float[]", "TextLabel")
    /// Decodes `node` into the field of `c`; reports faults through the context.
    std::function<bool(ScriptComponent& c, const DataNode& node, LoadContext& ctx)> decode;
    /// Values a number field (or each number of a list field) may take; none: any finite one.
    std::optional<FieldRange> range;

    /// Assigns a value at run time (hook entries that set a field). Only plain int, float,
    /// bool and string fields have one; `setType` says which, ArgType::None for the others.
    ArgType setType = ArgType::None;
    std::function<void(ScriptComponent& c, const Value& v)> set;

    /// What the scene loader calls: decode, then the range check of every number in `node`.
    bool load(ScriptComponent& c, const DataNode& node, LoadContext& ctx) const;
    [[nodiscard]] bool inRange(double v) const {
        return !range || (v >= range->min && v <= range->max);
    }
    /// "from 0 to 86400" (for messages); empty without a range.
    std::string rangeText() const;
    /// The field's current value as text (the `print` script action); null for fields whose
    /// type has no text form (FieldText).
    std::function<std::string(const ScriptComponent& c)> read = nullptr;
};

struct OpInfo {
    std::string name;
    ArgType arg = ArgType::None;
    std::function<void(ScriptComponent& c, const Value& arg)> call;
};

struct TypeInfo {
    /// Which hooks a type overrides; only those cost per frame.
    enum Callback : unsigned {
        Update = 1u << kUpdateList,
        LateUpdate = 1u << kLateUpdateList,
        PhysicsStep = 1u << kPhysicsStepList,
        Gui = 1u << kGuiList,
        DrawDebug = 1u << kDrawDebugList,
    };
    std::string name;
    std::type_index cppType = typeid(void);
    std::function<std::shared_ptr<ScriptComponent>()> create;  ///< null for abstract types
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    unsigned callbacks = 0;
    bool registered = false;  ///< false for types only seen through addComponent<T>()

    const FieldInfo* field(std::string_view n) const;
    /// Operation by name; null when absent.
    const OpInfo* op(std::string_view n) const;
};

/// What a field decoder may ask of the scene loader.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    /// Reports a fault at `node` ("file:line: what").
    virtual void error(const DataNode& node, std::string message) = 0;
    /// Resolves an object path after every object of the file exists. Paths starting with "."
    /// are relative to the object that holds the field; others start at the scene's roots
    /// (then the persistent objects). `apply` gets null when the path is dangling (the loader
    /// reports it).
    virtual void resolveLater(const DataNode& node, std::string path,
                              std::function<void(SceneObject*)> apply) = 0;
    /// Directory scene files and assets are read from.
    virtual const std::string& contentDir() const = 0;
    /// How messages name an object: its path from the roots of the file being built.
    virtual std::string pathOf(const SceneObject& o) const;
};

// ---- Field codecs ------------------------------------------------------------------------

/// Decodes one field type from scene data. Specialise for new field types.
template <class T, class Enable = void>
struct FieldCodec;

/// Names of an enum's values for scene files; specialise with a `static const
/// std::vector<std::pair<std::string_view, E>>& names()` to let files use names.
template <class E>
struct EnumNames;

namespace detail {
/// Gives the last field of `info` a range; throws std::logic_error when it holds no numbers.
void setRange(TypeInfo& info, double min, double max);
bool decodeInt(const DataNode& n, int& out, LoadContext& ctx);
bool decodeFloat(const DataNode& n, float& out, LoadContext& ctx);
bool decodeBool(const DataNode& n, bool& out, LoadContext& ctx);
bool decodeString(const DataNode& n, std::string& out, LoadContext& ctx);
bool decodeFloats(const DataNode& n, float* out, int count, LoadContext& ctx);
template <class T>
concept HasEnumNames = requires {
    EnumNames<T>::names();
};
}  // namespace detail

template <>
struct FieldCodec<int> {
    static constexpr const char* name = "int";
    static bool decode(const DataNode& n, int& out, LoadContext& c) {
        return detail::decodeInt(n, out, c);
    }
};
template <>
struct FieldCodec<float> {
    static constexpr const char* name = "float";
    static bool decode(const DataNode& n, float& out, LoadContext& c) {
        return detail::decodeFloat(n, out, c);
    }
};
template <>
struct FieldCodec<double> {
    static constexpr const char* name = "float";
    static bool decode(const DataNode& n, double& out, LoadContext& c) {
        float f = 0;
        if (!detail::decodeFloat(n, f, c)) return false;
        out = f;
        return true;
    }
};
template <>
struct FieldCodec<bool> {
    static constexpr const char* name = "bool";
    static bool decode(const DataNode& n, bool& out, LoadContext& c) {
        return detail::decodeBool(n, out, c);
    }
};
template <>
struct FieldCodec<std::string> {
    static constexpr const char* name = "string";
    static bool decode(const DataNode& n, std::string& out, LoadContext& c) {
        return detail::decodeString(n, out, c);
    }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* name = "enum";
    static bool decode(const DataNode& n, E& out, LoadContext& c) {
        if constexpr (detail::HasEnumNames<E>) {
            if (n.isScalar())
                for (const auto& [nm, v] : EnumNames<E>::names())
                    if (n.scalar == nm) {
                        out = v;
                        return true;
                    }
        }
        int i = 0;
        if (n.isScalar() && !n.quoted) {
            if (!detail::decodeInt(n, i, c)) return false;
            if constexpr (detail::HasEnumNames<E>) {
                // Only numbers of named values: others need not be values of the type at all.
                for (const auto& [nm, v] : EnumNames<E>::names())
                    if (static_cast<int>(v) == i) {
                        out = v;
                        return true;
                    }
                c.error(n, "no value " + n.scalar + " in this enum");
                return false;
            }
            out = static_cast<E>(i);
            return true;
        }
        c.error(n, "expected an enum value name or number");
        return false;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static inline const std::string nameStr = std::string(FieldCodec<T>::name) + "[]";
    static constexpr const char* name = "list";
    static bool decode(const DataNode& n, std::vector<T>& out, LoadContext& c) {
        if (!n.isSequence()) {
            c.error(n, "expected a list");
            return false;
        }
        out.clear();
        out.resize(n.items.size());
        bool ok = true;
        for (std::size_t i = 0; i < n.items.size(); ++i)
            ok = FieldCodec<T>::decode(n.items[i], out[i], c) && ok;
        return ok;
    }
};

// ---- Field text ------------------------------------------------------------------------

/// Writes one field type as text for people reading a run (numbers in their shortest exact
/// form, vectors as "(x, y, z)", lists as "[a, b]", references as object paths). Specialise
/// beside the type's FieldCodec with `static std::string write(const T&)`; a type without
/// one cannot be read as text.
template <class T, class Enable = void>
struct FieldText {};

namespace detail {
template <class T>
concept HasFieldText = requires(const T& v) {
    { FieldText<T>::write(v) } -> std::convertible_to<std::string>;
};
std::string numberText(double v);
std::string numberText(float v);
}  // namespace detail

template <>
struct FieldText<int> {
    static std::string write(int v) { return std::to_string(v); }
};
template <>
struct FieldText<float> {
    static std::string write(float v) { return detail::numberText(v); }
};
template <>
struct FieldText<double> {
    static std::string write(double v) { return detail::numberText(v); }
};
template <>
struct FieldText<bool> {
    static std::string write(bool v) { return v ? "true" : "false"; }
};
template <>
struct FieldText<std::string> {
    static std::string write(const std::string& v) { return v; }
};
template <class E>
struct FieldText<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string write(E v) {
        if constexpr (detail::HasEnumNames<E>) {
            for (const auto& [nm, x] : EnumNames<E>::names())
                if (x == v) return std::string(nm);
        }
        return std::to_string(static_cast<long long>(v));
    }
};
template <class T>
struct FieldText<std::vector<T>, std::enable_if_t<detail::HasFieldText<T>>> {
    static std::string write(const std::vector<T>& v) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out += ", ";
            out += FieldText<T>::write(v[i]);
        }
        return out + "]";
    }
};

// ---- Operations --------------------------------------------------------------------------

namespace detail {
template <class A>
constexpr ArgType argTypeOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int>)
        return ArgType::Int;
    else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>)
        return ArgType::Float;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgType::Bool;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgType::String;
    else if constexpr (std::is_same_v<D, SceneObject*>)
        return ArgType::Object;
    else
        static_assert(sizeof(A) == 0, "operations take int, float, bool, string or SceneObject*");
}
template <class A>
decltype(auto) argFrom(const Value& v) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int>)
        return v.asInt();
    else if constexpr (std::is_same_v<D, float>)
        return v.asFloat();
    else if constexpr (std::is_same_v<D, double>)
        return static_cast<double>(v.asFloat());
    else if constexpr (std::is_same_v<D, bool>)
        return v.asBool();
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return v.asString();
    else if constexpr (std::is_same_v<D, SceneObject*>)
        return v.asObject();
}

template <class Fn>
struct OpTraits;
template <class C, class R>
struct OpTraits<R (C::*)()> {
    static constexpr ArgType arg = ArgType::None;
    template <class T>
    static void call(R (C::*fn)(), T& t, const Value&) {
        (t.*fn)();
    }
};
template <class C, class R, class A>
struct OpTraits<R (C::*)(A)> {
    static constexpr ArgType arg = argTypeOf<A>();
    template <class T>
    static void call(R (C::*fn)(A), T& t, const Value& v) {
        (t.*fn)(argFrom<A>(v));
    }
};

/// Bit set of the every-frame hooks T overrides: a hook named through T that still has the
/// base's member-pointer type is not overridden.
template <class T>
unsigned callbackMaskOf() {
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::onUpdate), void (ScriptComponent::*)()>)
        m |= 1u << kUpdateList;
    if constexpr (!std::is_same_v<decltype(&T::onLateUpdate), void (ScriptComponent::*)()>)
        m |= 1u << kLateUpdateList;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (ScriptComponent::*)()>)
        m |= 1u << kPhysicsStepList;
    if constexpr (!std::is_same_v<decltype(&T::onGui), void (ScriptComponent::*)()>)
        m |= 1u << kGuiList;
    if constexpr (!std::is_same_v<decltype(&T::onDrawDebug), void (ScriptComponent::*)()>)
        m |= 1u << kDrawDebugList;
    return m;
}
}  // namespace detail

class TypeRegistry;

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    TypeBuilder& field(std::string name, M T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = fieldTypeName<M>();
        f.decode = [member](ScriptComponent& c, const DataNode& n, LoadContext& ctx) {
            return FieldCodec<M>::decode(n, static_cast<T&>(c).*member, ctx);
        };
        if constexpr (std::is_same_v<M, int> || std::is_same_v<M, float> ||
                      std::is_same_v<M, double> || std::is_same_v<M, bool> ||
                      std::is_same_v<M, std::string>) {
            f.setType = detail::argTypeOf<M>();
            f.set = [member](ScriptComponent& c, const Value& v) {
                static_cast<T&>(c).*member = detail::argFrom<M>(v);
            };
        }
        info_.fields.push_back(std::move(f));
        addReader(member);
        return *this;
    }
    /// Limits the field declared just before (a number, or a list of numbers) to [min, max];
    /// the loader and `heist validate` refuse values outside.
    TypeBuilder& range(double min, double max) {
        detail::setRange(info_, min, max);
        return *this;
    }
    /// A field decoded by a custom function (for fields whose layout is not a plain member).
    TypeBuilder& fieldWith(std::string name, std::string typeName,
                           std::function<bool(T&, const DataNode&, LoadContext&)> decode) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = std::move(typeName);
        f.decode = [decode](ScriptComponent& c, const DataNode& n, LoadContext& ctx) {
            return decode(static_cast<T&>(c), n, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    template <class Fn>
    TypeBuilder& op(std::string name, Fn fn) {
        using Tr = detail::OpTraits<Fn>;
        info_.ops.push_back({std::move(name), Tr::arg, [fn](ScriptComponent& c, const Value& v) {
                                 Tr::call(fn, static_cast<T&>(c), v);
                             }});
        return *this;
    }
    /// Copies the fields and operations of a registered base type.
    template <class B>
    TypeBuilder& base();

private:
    template <class M>
    void addReader(M T::*member) {
        if constexpr (detail::HasFieldText<M>)
            info_.fields.back().read = [member](const ScriptComponent& c) {
                return FieldText<M>::write(static_cast<const T&>(c).*member);
            };
    }
    template <class M>
    static std::string fieldTypeName() {
        if constexpr (requires { FieldCodec<M>::nameStr; })
            return FieldCodec<M>::nameStr;
        else
            return FieldCodec<M>::name;
    }
    TypeInfo& info_;
};

class TypeRegistry {
public:
    static TypeRegistry& global();

    /// Registers T under `name` (its reflect function, if any, fills fields and operations).
    template <class T>
    TypeInfo& add(std::string name) {
        TypeInfo& info = typeOf<T>();
        info.name = std::move(name);
        info.registered = true;
        info.fields.clear();
        info.ops.clear();
        if constexpr (requires(TypeBuilder<T> & b) { T::reflect(b); }) {
            TypeBuilder<T> b(info);
            T::reflect(b);
        }
        byName_[info.name] = &info;
        return info;
    }

    /// The entry of T, created unregistered on first use (components added only from code).
    template <class T>
    TypeInfo& typeOf() {
        auto it = byType_.find(std::type_index(typeid(T)));
        if (it != byType_.end()) return *it->second;
        auto info = std::make_unique<TypeInfo>();
        info->name = typeid(T).name();
        info->cppType = std::type_index(typeid(T));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info->create = [] {
                return std::static_pointer_cast<ScriptComponent>(std::make_shared<T>());
            };
        info->callbacks = detail::callbackMaskOf<T>();
        TypeInfo& ref = *info;
        byType_.emplace(ref.cppType, std::move(info));
        return ref;
    }

    /// A registered type by name, or null.
    const TypeInfo* find(std::string_view name) const;
    std::vector<const TypeInfo*> all() const;

private:
    std::map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::base() {
    TypeInfo& b = TypeRegistry::global().typeOf<B>();
    if constexpr (requires(TypeBuilder<B> & bb) { B::reflect(bb); }) {
        if (b.fields.empty() && b.ops.empty()) {
            TypeBuilder<B> bb(b);
            B::reflect(bb);
        }
    }
    for (const auto& f : b.fields) {
        FieldInfo copy = f;
        info_.fields.push_back(std::move(copy));
    }
    for (const auto& o : b.ops) info_.ops.push_back(o);
    return *this;
}

}  // namespace heist
