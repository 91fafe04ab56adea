#pragma once
// Field codecs for the engine's own value types: vectors, rotations (Euler degrees), colours
// (a list of 3 or 4 numbers, or "#rrggbb[aa]"), object and component references (object
// paths) and event hooks (lists of bound calls).
#include "platform/core/EventHook.h"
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

}  // namespace heist
