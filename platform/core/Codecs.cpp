/*
 * Turns scene-file nodes into engine values, and those values back into readable text. A decoder
 * that meets a fault reports it through the LoadContext and returns false; the rotation, colour
 * and layer decoders then leave their output as it was. Object paths are only queued during
 * decoding, and their callbacks write into the destination later, so the destination, the nodes
 * and the context must stay where they are until those callbacks have run. decodeHook joins both
 * ways: it checks each entry against the type registry at once, stores a binding, and leaves the
 * objects to be filled in by index.
 */
#include "platform/core/Codecs.h"

#include <cerrno>
#include <cstdlib>

namespace heist {

// The angles go into a scratch vector first, so a bad list leaves the rotation untouched.
// decodeFloats fills three floats from the address of x, which relies on x, y and z lying next to
// each other.
bool FieldCodec<Quat>::decode(const DataNode& n, Quat& out, LoadContext& c) {
    Vec3 e{0, 0, 0};
    if (!detail::decodeFloats(n, &e.x, 3, c)) return false;
    out = quatFromEulerDegrees(e);
    return true;
}

bool FieldCodec<Color>::decode(const DataNode& n, Color& out, LoadContext& c) {
    // A leading # commits the value to the hex form: a malformed one is reported here and never
    // tried as a list.
    if (n.isScalar() && !n.scalar.empty() && n.scalar[0] == '#') {
        const std::string hex = n.scalar.substr(1);
        if (hex.size() == 6 || hex.size() == 8) {
            char* end = nullptr;
            unsigned long v = std::strtoul(hex.c_str(), &end, 16);
            // strtoul stops at the first character that is not a hex digit, so 12345g ends early
            // and is refused.
            if (end == hex.c_str() + hex.size()) {
                // Six digits gain an opaque alpha, so both forms share the same shifts: ff8000
                // becomes ff8000ff, which gives red 1, green 128/255 or about 0.5, blue 0 and
                // alpha 1.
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
        // Alpha starts at 1, so a list of three numbers gives an opaque colour.
        float v[4] = {1, 1, 1, 1};
        bool ok = true;
        // The decode stands before the && so that it runs even after a failure, and every bad item
        // is reported in one go.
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
    // Calls bound in data and listeners are added together, and zero takes the plural.
    const std::size_t n = h.bindings().size() + h.listenerCount();
    return std::to_string(n) + (n == 1 ? " call" : " calls");
}

bool FieldCodec<LayerMask>::decode(const DataNode& n, LayerMask& out, LoadContext& c) {
    if (n.isSequence()) {
        // Bits gather in a local mask, so one bad item leaves the old mask in place while the rest
        // of the list is still checked. [0, 10, 11] gives 1 + 1024 + 2048 = 3073; a repeated layer
        // changes nothing, and an empty list is a valid empty mask.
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
    // strtoull accepts a minus sign and wraps the result round, so negative text is turned away
    // before it gets there. A quoted scalar counts as a string, not a number.
    if (n.isScalar() && !n.quoted && !n.scalar.empty() && n.scalar[0] != '-') {
        char* end = nullptr;
        // strtoull sets errno on overflow but does not clear it on success, so a stale value would
        // make a good number look bad.
        errno = 0;
        // Base 0 lets the prefix choose: 0x means hex and a plain leading 0 means octal, so 010
        // reads as 8.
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
    // A length above 1 means a number already follows the bracket and a comma is due. The result
    // has the list form that decode reads, with [] for no layers.
    for (int i = 0; i < kLayerCount; ++i)
        if (m.has(i)) out += (out.size() > 1 ? ", " : "") + std::to_string(i);
    return out + "]";
}

namespace detail {

// The pointer must lead to count floats in a row; callers pass the address of a value's first
// member.
std::string vectorText(const float* v, int count) {
    std::string out = "(";
    for (int i = 0; i < count; ++i) out += (i ? ", " : "") + numberText(v[i]);
    return out + ")";
}

bool decodeObjectPath(const DataNode& n, LoadContext& c, std::function<void(SceneObject*)> apply) {
    // For an unset path the callback runs before this function returns, not in the later pass, so
    // it must cope with null straight away.
    if (n.isNull() || (n.isScalar() && n.scalar.empty())) {
        apply(nullptr);  // explicitly unset
        return true;
    }
    if (!n.isScalar()) {
        c.error(n, "expected an object path");
        return false;
    }
    // Success here means only that the path was queued, not that an object was found.
    c.resolveLater(n, n.scalar, std::move(apply));
    return true;
}

void reportMissingComponent(LoadContext& c, const DataNode& n, const SceneObject& o,
                            std::string_view type) {
    c.error(n, "object '" + c.pathOf(o) + "' has no " + std::string(type) + " component");
}

namespace {

/// The argument of an operation, or the value of a field, written as `node`; empty (with
/// the fault reported) when it does not fit `type`. Objects are resolved by the caller.
std::optional<Value> hookValue(const DataNode& node, ArgType type, const std::string& what,
                               const char* noun, LoadContext& c) {
    std::optional<Value> v;
    // Quoted text fits only a string: a quoted 5 is refused for an int, while a bare 5 is parsed
    // as whatever type is asked for.
    if (node.isScalar() && !(node.quoted && type != ArgType::String))
        v = Value::parse(type, node.scalar);
    if (!v)
        c.error(node, what + " takes a " + std::string(argTypeName(type)) + " " + noun + ", got " +
                          (node.isScalar() ? "'" + node.scalar + "'" : "a list or map"));
    return v;
}

}  // namespace

// Each item is handled on its own: a faulty one is reported and skipped while the others are still
// bound, so a false result can come with a partly filled hook.
bool decodeHook(const DataNode& n, EventHook& out, LoadContext& c) {
    // A second value for the hook (a template instance's override) replaces the first.
    out.clearBindings();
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
        const DataNode* target = item.get("target");
        const DataNode* comp = item.get("component");
        const DataNode* opNode = item.get("op");
        const DataNode* fieldNode = item.get("field");
        // When both op and field are present, op wins and field is then reported as an unknown
        // key.
        const bool setsField = fieldNode && !opNode;
        // Keys are checked before their contents, so a misspelt arg shows up as an unknown key and
        // not as a missing argument.
        bool keysOk = true;
        for (const auto& [k, v] : item.entries) {
            const bool known =
                setsField ? (k == "target" || k == "component" || k == "field" || k == "value")
                          : (k == "target" || k == "component" || k == "op" || k == "arg");
            if (!known) {
                c.error(v, "unknown key '" + k + "' in a hook " +
                               (setsField ? "entry (target, component, field, value)"
                                          : "call (target, component, op, arg)"));
                keysOk = false;
            }
        }
        if (!keysOk) {
            ok = false;
            continue;
        }
        const DataNode* nameNode = setsField ? fieldNode : opNode;
        if (!target || !comp || !nameNode || !target->isScalar() || !comp->isScalar() ||
            !nameNode->isScalar()) {
            c.error(item, setsField ? "a hook entry that sets a field needs target, component, "
                                      "field and value"
                                    : "a hook call needs target, component and op");
            ok = false;
            continue;
        }
        // The type can be checked now, but whether the target object carries such a component is
        // known only once its path resolves.
        const TypeInfo* type = TypeRegistry::global().find(comp->scalar);
        if (!type) {
            c.error(*comp, "unknown component type '" + comp->scalar + "'");
            ok = false;
            continue;
        }
        EventHook::Binding b;
        b.component = type->name;
        bool objectArg = false;
        const DataNode* argNode = nullptr;
        if (setsField) {
            const FieldInfo* f = type->field(fieldNode->scalar);
            if (!f) {
                c.error(*fieldNode, type->name + " has no field '" + fieldNode->scalar + "'");
                ok = false;
                continue;
            }
            const std::string what = type->name + "." + f->name;
            if (!f->set) {
                c.error(*fieldNode, what + " (" + f->typeName +
                                        ") cannot be set from a hook: only int, float, bool and "
                                        "string fields can");
                ok = false;
                continue;
            }
            const DataNode* valueNode = item.get("value");
            if (!valueNode) {
                c.error(item, "setting " + what + " needs a value");
                ok = false;
                continue;
            }
            std::optional<Value> v = hookValue(*valueNode, f->setType, what, "value", c);
            if (!v) {
                ok = false;
                continue;
            }
            // The range is checked at load time, so a bad number is reported at its place in the
            // file instead of when the hook fires.
            if (f->range && (f->setType == ArgType::Int || f->setType == ArgType::Float) &&
                !f->inRange(v->asFloat())) {
                c.error(*valueNode,
                        f->name + " must be " + f->rangeText() + ", got " + valueNode->scalar);
                ok = false;
                continue;
            }
            b.field = f->name;
            b.arg = *v;
        } else {
            const OpInfo* op = type->op(opNode->scalar);
            if (!op) {
                c.error(*opNode, type->name + " has no operation '" + opNode->scalar + "'");
                ok = false;
                continue;
            }
            argNode = item.get("arg");
            b.op = op->name;
            const std::string what = type->name + "." + op->name;
            if (op->arg == ArgType::None) {
                // An arg key with nothing after it counts as no argument.
                if (argNode && !argNode->isNull()) {
                    c.error(*argNode, what + " takes no argument");
                    ok = false;
                    continue;
                }
            } else if (!argNode) {
                c.error(item, what + " takes a " + std::string(argTypeName(op->arg)) + " argument");
                ok = false;
                continue;
            } else if (op->arg == ArgType::Object) {
                if (!argNode->isScalar()) {
                    c.error(*argNode, what + " takes an object path");
                    ok = false;
                    continue;
                }
                // The argument stays unset in the binding until the second deferred callback below
                // fills it in.
                objectArg = true;
            } else {
                std::optional<Value> v = hookValue(*argNode, op->arg, what, "argument", c);
                if (!v) {
                    ok = false;
                    continue;
                }
                b.arg = *v;
            }
        }
        // Resolution goes by index into the hook, never by a pointer into its list.
        std::size_t index = out.bindings().size();
        // The index was read before this append, so it is the new binding's own position. Skipped
        // items take no place: if the first item is refused, the second gets index 0.
        out.addBinding(b);
        EventHook* hook = &out;
        LoadContext* ctx = &c;
        std::string typeName = type->name;
        c.resolveLater(*target, target->scalar,
                       [hook, index, ctx, target, typeName](SceneObject* o) {
                           // The hook may have been decoded again and cleared before this runs, so
                           // the index is checked before use.
                           if (!o || index >= hook->bindings().size()) return;
                           if (!o->getComponent(typeName))
                               reportMissingComponent(*ctx, *target, *o, typeName);
                           // The target is stored even when the component was just reported
                           // missing. The cast is needed because bindings() gives read-only
                           // access.
                           const_cast<EventHook::Binding&>(hook->bindings()[index]).target =
                               Ref<SceneObject>(o);
                       });
        if (objectArg)
            c.resolveLater(*argNode, argNode->scalar, [hook, index](SceneObject* o) {
                // Target and argument resolve separately and write different members, so their
                // order does not matter.
                if (index >= hook->bindings().size()) return;
                const_cast<EventHook::Binding&>(hook->bindings()[index]).arg =
                    Value(Ref<SceneObject>(o));
            });
    }
    return ok;
}

}  // namespace detail

}  // namespace heist
