#pragma once
// Field codecs for the engine's own value types: vectors, rotations (Euler degrees), colours
// (a list of 3 or 4 numbers, or "#rrggbb[aa]"), object and component references (object
// paths) and event hooks (lists of bound calls).
#include <cstdint>
#include <string>

#include "platform/core/EventHook.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"

namespace heist {

template <>
struct FieldCodec<Vec2> {
    static constexpr const char* name = "vec2";
    static bool decode(const DataNode& n, Vec2& out, LoadContext& c) {
        return detail::decodeFloats(n, &out.x, 2, c);
    }
};
template <>
struct FieldCodec<Vec3> {
    static constexpr const char* name = "vec3";
    static bool decode(const DataNode& n, Vec3& out, LoadContext& c) {
        return detail::decodeFloats(n, &out.x, 3, c);
    }
};
template <>
struct FieldCodec<Quat> {
    static constexpr const char* name = "rotation";
    static bool decode(const DataNode& n, Quat& out, LoadContext& c);
};
template <>
struct FieldCodec<Color> {
    static constexpr const char* name = "color";
    static bool decode(const DataNode& n, Color& out, LoadContext& c);
};

namespace detail {
/// Reads an object path and resolves it once all objects exist; `apply` receives the object.
bool decodeObjectPath(const DataNode& n, LoadContext& c, std::function<void(SceneObject*)> apply);
bool decodeHook(const DataNode& n, EventHook& out, LoadContext& c);
void reportMissingComponent(LoadContext& c, const DataNode& n, const SceneObject& o,
                            std::string_view type);
}  // namespace detail

template <>
struct FieldCodec<Ref<SceneObject>> {
    static constexpr const char* name = "object";
    static bool decode(const DataNode& n, Ref<SceneObject>& out, LoadContext& c) {
        Ref<SceneObject>* dst = &out;
        return detail::decodeObjectPath(n, c,
                                        [dst](SceneObject* o) { *dst = Ref<SceneObject>(o); });
    }
};

/// A reference to a component of type T on the object at the path.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<ScriptComponent, T>>> {
    static constexpr const char* name = "component";
    static bool decode(const DataNode& n, Ref<T>& out, LoadContext& c) {
        Ref<T>* dst = &out;
        LoadContext* ctx = &c;
        const DataNode* node = &n;
        return detail::decodeObjectPath(n, c, [dst, ctx, node](SceneObject* o) {
            if (!o) return;
            T* t = o->getComponent<T>();
            if (!t)
                detail::reportMissingComponent(*ctx, *node, *o,
                                               TypeRegistry::global().typeOf<T>().name);
            *dst = Ref<T>(t);
        });
    }
};

template <>
struct FieldCodec<EventHook> {
    static constexpr const char* name = "hook";
    static bool decode(const DataNode& n, EventHook& out, LoadContext& c) {
        return detail::decodeHook(n, out, c);
    }
};

// ---- Text of the same types (FieldText) ----

namespace detail {
std::string vectorText(const float* v, int count);
}  // namespace detail

template <>
struct FieldText<Vec2> {
    static std::string write(const Vec2& v) { return detail::vectorText(&v.x, 2); }
};
template <>
struct FieldText<Vec3> {
    static std::string write(const Vec3& v) { return detail::vectorText(&v.x, 3); }
};
/// Rotations read as Euler degrees, as scene files write them.
template <>
struct FieldText<Quat> {
    static std::string write(const Quat& q);
};
template <>
struct FieldText<Color> {
    static std::string write(const Color& c) { return detail::vectorText(&c.r, 4); }
};
/// References read as the object's path, or "none".
template <>
struct FieldText<Ref<SceneObject>> {
    static std::string write(const Ref<SceneObject>& r);
};
template <class T>
struct FieldText<Ref<T>, std::enable_if_t<std::is_base_of_v<ScriptComponent, T>>> {
    static std::string write(const Ref<T>& r) {
        const T* t = r.get();
        return t ? t->object().path() : std::string("none");
    }
};
template <>
struct FieldText<EventHook> {
    static std::string write(const EventHook& h);
};

// ---- Layer masks ----

/// A set of layers (bit i for layer i). Scene files write a list of layer numbers
/// ([0, 10, 11]) or one unsigned number (1059841, 0xffffffff).
struct LayerMask {
    std::uint32_t bits = 0;
    [[nodiscard]] bool has(int layer) const { return (bits & layerBit(layer)) != 0; }
};
template <>
struct FieldCodec<LayerMask> {
    static constexpr const char* name = "layers";
    static bool decode(const DataNode& n, LayerMask& out, LoadContext& c);
};
template <>
struct FieldText<LayerMask> {
    static std::string write(const LayerMask& m);
};

}  // namespace heist
