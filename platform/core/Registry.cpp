/*
 * Looks up component types, fields and operations by name, and turns scene data into field values
 * under the rules for numbers, flags and text. Loading a field runs its decoder, which stores the
 * value, and then a second pass over the same node compares the numbers with the declared range.
 * Faults in the data go to the LoadContext and come back as false, while a wrong range declaration
 * throws.
 */
#include "platform/core/Registry.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "platform/core/SceneObject.h"

namespace heist {

const FieldInfo* TypeInfo::field(std::string_view n) const {
    // The first match wins, so with a repeated name the entry declared earlier is the one found.
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (const auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

std::string LoadContext::pathOf(const SceneObject& o) const {
    return o.path();
}

namespace {
std::string numberText(double v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

/// Reports every number in `node` (a scalar or a list of them) outside the field's range.
bool checkRange(const FieldInfo& f, const DataNode& node, LoadContext& ctx) {
    if (node.isSequence()) {
        bool ok = true;
        // The recursive call stands left of && so that one bad item does not stop the check of the
        // rest: with a range of 0 to 10, [20, 5, -1] gives two errors.
        for (const DataNode& item : node.items) ok = checkRange(f, item, ctx) && ok;
        return ok;
    }
    if (!node.isScalar()) return true;
    char* end = nullptr;
    const double v = std::strtod(node.scalar.c_str(), &end);
    // Text that does not start as a number passes here; judging it is the decoder's part.
    if (end == node.scalar.c_str() || f.inRange(v)) return true;
    ctx.error(node, f.name + " must be " + f.rangeText() + ", got " + node.scalar);
    return false;
}
}  // namespace

bool FieldInfo::load(ScriptComponent& c, const DataNode& node, LoadContext& ctx) const {
    // A failed decode ends here, so a node it rejects is not reported again by the range check.
    if (!decode(c, node, ctx)) return false;
    return !range || checkRange(*this, node, ctx);
}

std::string FieldInfo::rangeText() const {
    if (!range) return {};
    return "from " + numberText(range->min) + " to " + numberText(range->max);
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

void setRange(TypeInfo& info, double min, double max) {
    if (info.fields.empty())
        throw std::logic_error(info.name + ": range() needs a field before it");
    FieldInfo& f = info.fields.back();
    const std::string& t = f.typeName;
    if (t != "int" && t != "float" && t != "int[]" && t != "float[]")
        throw std::logic_error(info.name + "." + f.name + ": a range needs a number field, not " +
                               t);
    // Written as a negation so that a NaN bound is refused too; equal bounds are allowed and leave
    // one value.
    if (!(min <= max)) throw std::logic_error(info.name + "." + f.name + ": empty range");
    f.range = FieldRange{min, max};
}

bool decodeInt(const DataNode& n, int& out, LoadContext& ctx) {
    if (n.isScalar() && !n.quoted) {
        const std::string& s = n.scalar;
        int v = 0;
        // The whole text must be used up: 12x stops at the x and 1.5 at the point, so both end in
        // the general message below, while 3000000000 is too large for an int and gets its own.
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) {
            out = v;
            return true;
        }
        if (ec == std::errc::result_out_of_range && p == s.data() + s.size()) {
            ctx.error(n, "'" + s + "' is out of range for an int");
            return false;
        }
    }
    ctx.error(n, "expected an int, got " + describe(n));
    return false;
}

bool decodeFloat(const DataNode& n, float& out, LoadContext& ctx) {
    if (n.isScalar() && !n.quoted && !n.scalar.empty()) {
        const char* text = n.scalar.c_str();
        char* end = nullptr;
        // strtof sets errno on overflow but does not clear it otherwise, so an old ERANGE would
        // make a plain inf look like an overflow; 1e50 does overflow and is reported as out of
        // range.
        errno = 0;
        const float v = std::strtof(text, &end);
        if (end == text + n.scalar.size()) {
            // nan and inf spell numbers to strtof, but no field means them; an overflow reads
            // as inf. Underflow to zero or a tiny value is harmless.
            if (std::isnan(v)) {
                ctx.error(n, "expected a finite number, got '" + n.scalar + "'");
                return false;
            }
            if (std::isinf(v)) {
                ctx.error(n, errno == ERANGE ? "'" + n.scalar + "' is out of range for a float"
                                             : "expected a finite number, got '" + n.scalar + "'");
                return false;
            }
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
    // Quoted text is accepted here, unlike in the number and bool decoders, so a quoted 12 can be
    // a string.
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
    // Each item is decoded even after a failure, so one load shows the faults of the whole list;
    // out keeps its old value where an item failed.
    for (int i = 0; i < count; ++i)
        ok = decodeFloat(n.items[static_cast<std::size_t>(i)], out[i], ctx) && ok;
    return ok;
}

}  // namespace detail

}  // namespace heist
