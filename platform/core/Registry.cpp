#include "platform/core/Registry.h"

#include <charconv>
#include <cstdlib>

namespace heist {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (const auto& [n, t] : byName_) out.push_back(t);
    return out;
}

namespace detail {

std::string numberText(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string numberText(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

namespace {
std::string describe(const DataNode& n) {
    switch (n.kind) {
        case DataNode::Kind::Null:
            return "nothing";
        case DataNode::Kind::Scalar:
            return "'" + n.scalar + "'";
        case DataNode::Kind::Sequence:
            return "a list";
        case DataNode::Kind::Map:
            return "a map";
    }
    return "?";
}
}  // namespace

bool decodeInt(const DataNode& n, int& out, LoadContext& ctx) {
    if (n.isScalar() && !n.quoted) {
        const std::string& s = n.scalar;
        int v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) {
            out = v;
            return true;
        }
    }
    ctx.error(n, "expected an int, got " + describe(n));
    return false;
}

bool decodeFloat(const DataNode& n, float& out, LoadContext& ctx) {
    if (n.isScalar() && !n.quoted && !n.scalar.empty()) {
        char* end = nullptr;
        float v = std::strtof(n.scalar.c_str(), &end);
        if (end == n.scalar.c_str() + n.scalar.size()) {
            out = v;
            return true;
        }
    }
    ctx.error(n, "expected a number, got " + describe(n));
    return false;
}

bool decodeBool(const DataNode& n, bool& out, LoadContext& ctx) {
    if (n.isScalar() && !n.quoted) {
        if (n.scalar == "true" || n.scalar == "yes" || n.scalar == "on") {
            out = true;
            return true;
        }
        if (n.scalar == "false" || n.scalar == "no" || n.scalar == "off") {
            out = false;
            return true;
        }
    }
    ctx.error(n, "expected true or false, got " + describe(n));
    return false;
}

bool decodeString(const DataNode& n, std::string& out, LoadContext& ctx) {
    if (n.isScalar()) {
        out = n.scalar;
        return true;
    }
    if (n.isNull()) {
        out.clear();
        return true;
    }
    ctx.error(n, "expected a string, got " + describe(n));
    return false;
}

bool decodeFloats(const DataNode& n, float* out, int count, LoadContext& ctx) {
    if (!n.isSequence() || static_cast<int>(n.items.size()) != count) {
        ctx.error(n,
                  "expected a list of " + std::to_string(count) + " numbers, got " + describe(n));
        return false;
    }
    bool ok = true;
    for (int i = 0; i < count; ++i)
        ok = decodeFloat(n.items[static_cast<std::size_t>(i)], out[i], ctx) && ok;
    return ok;
}

}  // namespace detail

}  // namespace heist
