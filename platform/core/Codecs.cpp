#include "platform/core/Codecs.h"

#include <cerrno>
#include <cstdlib>

namespace heist {

bool FieldCodec<Quat>::decode(const DataNode& n, Quat& out, LoadContext& c) {
    Vec3 e{0, 0, 0};
    if (!detail::decodeFloats(n, &e.x, 3, c)) return false;
    out = quatFromEulerDegrees(e);
    return true;
}

bool FieldCodec<Color>::decode(const DataNode& n, Color& out, LoadContext& c) {
    if (n.isScalar() && !n.scalar.empty() && n.scalar[0] == '#') {
        const std::string hex = n.scalar.substr(1);
        if (hex.size() == 6 || hex.size() == 8) {
            char* end = nullptr;
            unsigned long v = std::strtoul(hex.c_str(), &end, 16);
            if (end == hex.c_str() + hex.size()) {
                if (hex.size() == 6) v = (v << 8) | 0xff;
                auto channel = [v](int shift) {
                    return static_cast<float>((v >> shift) & 0xff) / 255.f;
                };
                out = {channel(24), channel(16), channel(8), channel(0)};
                return true;
            }
        }
        c.error(n, "expected a colour like #rrggbb or #rrggbbaa, got '" + n.scalar + "'");
        return false;
    }
    if (n.isSequence() && (n.items.size() == 3 || n.items.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        bool ok = true;
        for (std::size_t i = 0; i < n.items.size(); ++i)
            ok = detail::decodeFloat(n.items[i], v[i], c) && ok;
        if (!ok) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    c.error(n, "expected a colour: [r, g, b], [r, g, b, a] or #rrggbb");
    return false;
}

std::string FieldText<Quat>::write(const Quat& q) {
    return FieldText<Vec3>::write(eulerDegreesFromQuat(q));
}

std::string FieldText<Ref<SceneObject>>::write(const Ref<SceneObject>& r) {
    const SceneObject* o = r.get();
    return o ? o->path() : std::string("none");
}

std::string FieldText<EventHook>::write(const EventHook& h) {
    const std::size_t n = h.bindings().size() + h.listenerCount();
    return std::to_string(n) + (n == 1 ? " call" : " calls");
}

bool FieldCodec<LayerMask>::decode(const DataNode& n, LayerMask& out, LoadContext& c) {
    if (n.isSequence()) {
        LayerMask m;
        bool ok = true;
        for (const DataNode& item : n.items) {
            int layer = 0;
            if (!detail::decodeInt(item, layer, c)) {
                ok = false;
                continue;
            }
            if (layer < 0 || layer >= kLayerCount) {
                c.error(item, "layer " + std::to_string(layer) + " is not 0 to " +
                                  std::to_string(kLayerCount - 1));
                ok = false;
                continue;
            }
            m.bits |= layerBit(layer);
        }
        if (ok) out = m;
        return ok;
    }
    if (n.isScalar() && !n.quoted && !n.scalar.empty() && n.scalar[0] != '-') {
        char* end = nullptr;
        errno = 0;
        const unsigned long long v = std::strtoull(n.scalar.c_str(), &end, 0);
        if (end == n.scalar.c_str() + n.scalar.size() && errno == 0 && v <= 0xffffffffull) {
            out.bits = static_cast<std::uint32_t>(v);
            return true;
        }
    }
    c.error(n, "expected a list of layer numbers or an unsigned 32-bit mask");
    return false;
}

std::string FieldText<LayerMask>::write(const LayerMask& m) {
    std::string out = "[";
    for (int i = 0; i < kLayerCount; ++i)
        if (m.has(i)) out += (out.size() > 1 ? ", " : "") + std::to_string(i);
    return out + "]";
}

namespace detail {

std::string vectorText(const float* v, int count) {
    std::string out = "(";
    for (int i = 0; i < count; ++i) out += (i ? ", " : "") + numberText(v[i]);
    return out + ")";
}

bool decodeObjectPath(const DataNode& n, LoadContext& c, std::function<void(SceneObject*)> apply) {
    if (n.isNull() || (n.isScalar() && n.scalar.empty())) {
        apply(nullptr);  // explicitly unset
        return true;
    }
    if (!n.isScalar()) {
        c.error(n, "expected an object path");
        return false;
    }
    c.resolveLater(n, n.scalar, std::move(apply));
    return true;
}

void reportMissingComponent(LoadContext& c, const DataNode& n, const SceneObject& o,
                            std::string_view type) {
    c.error(n, "object '" + o.path() + "' has no " + std::string(type) + " component");
}

bool decodeHook(const DataNode& n, EventHook& out, LoadContext& c) {
    if (n.isNull()) return true;
    if (!n.isSequence()) {
        c.error(n, "expected a list of calls ({target, component, op, arg})");
        return false;
    }
    bool ok = true;
    for (const DataNode& item : n.items) {
        if (!item.isMap()) {
            c.error(item, "expected a call: {target: path, component: Type, op: name, arg: value}");
            ok = false;
            continue;
        }
        for (const auto& [k, v] : item.entries)
            if (k != "target" && k != "component" && k != "op" && k != "arg") {
                c.error(v, "unknown key '" + k + "' in a hook call (target, component, op, arg)");
                ok = false;
            }
        const DataNode* target = item.get("target");
        const DataNode* comp = item.get("component");
        const DataNode* opNode = item.get("op");
        if (!target || !comp || !opNode || !comp->isScalar() || !opNode->isScalar()) {
            c.error(item, "a hook call needs target, component and op");
            ok = false;
            continue;
        }
        const TypeInfo* type = TypeRegistry::global().find(comp->scalar);
        if (!type) {
            c.error(*comp, "unknown component type '" + comp->scalar + "'");
            ok = false;
            continue;
        }
        const OpInfo* op = type->op(opNode->scalar);
        if (!op) {
            c.error(*opNode, type->name + " has no operation '" + opNode->scalar + "'");
            ok = false;
            continue;
        }
        const DataNode* argNode = item.get("arg");
        EventHook::Binding b;
        b.component = type->name;
        b.op = op->name;
        bool objectArg = false;
        if (op->arg == ArgType::None) {
            if (argNode && !argNode->isNull()) {
                c.error(*argNode, type->name + "." + op->name + " takes no argument");
                ok = false;
                continue;
            }
        } else if (!argNode) {
            c.error(item, type->name + "." + op->name + " takes a " +
                              std::string(argTypeName(op->arg)) + " argument");
            ok = false;
            continue;
        } else if (op->arg == ArgType::Object) {
            objectArg = true;
        } else {
            std::optional<Value> v;
            if (argNode->isScalar() && !(argNode->quoted && op->arg != ArgType::String))
                v = Value::parse(op->arg, argNode->scalar);
            if (!v) {
                c.error(*argNode, type->name + "." + op->name + " takes a " +
                                      std::string(argTypeName(op->arg)) + " argument, got '" +
                                      argNode->scalar + "'");
                ok = false;
                continue;
            }
            b.arg = *v;
        }
        std::size_t index = out.bindings().size();
        out.addBinding(b);
        EventHook* hook = &out;
        LoadContext* ctx = &c;
        std::string typeName = type->name;
        c.resolveLater(*target, target->scalar,
                       [hook, index, ctx, target, typeName](SceneObject* o) {
                           if (!o) return;
                           if (!o->getComponent(typeName))
                               reportMissingComponent(*ctx, *target, *o, typeName);
                           const_cast<EventHook::Binding&>(hook->bindings()[index]).target =
                               Ref<SceneObject>(o);
                       });
        if (objectArg)
            c.resolveLater(*argNode, argNode->scalar, [hook, index](SceneObject* o) {
                const_cast<EventHook::Binding&>(hook->bindings()[index]).arg =
                    Value(Ref<SceneObject>(o));
            });
    }
    return ok;
}

}  // namespace detail

}  // namespace heist
