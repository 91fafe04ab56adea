/*
 * Decides whether an address may be followed, and holds the address handling this needs. check()
 * resolves the address against its base and branches on the scheme: a web address is tested for
 * form, while a file address is reduced to a canonical path that must lie under the root fixed by
 * the constructor. A refusal carries its reason as text. Resolving and encoding work on text
 * alone; only the constructor and the file branch consult the file system.
 */
#include "platform/adsdk/AdAddress.h"

#include <cctype>
#include <filesystem>

#include "platform/core/Device.h"

namespace fs = std::filesystem;

namespace heist {

namespace {

bool hasControlOrBlank(std::string_view s) {
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f) return true;
    return false;
}

/// RFC 3986 remove_dot_segments (section 5.2.4).
std::string removeDotSegments(std::string in) {
    // Input is eaten from the front while finished segments gather in out. For "/a/b/../c", out
    // grows to "/a/b", the ".." cuts it back to "/a", and the result is "/a/c".
    std::string out;
    auto starts = [&](std::string_view p) { return in.compare(0, p.size(), p) == 0; };
    // Removes the last segment with its slash. On an empty out it does nothing, so surplus ".."
    // segments cannot climb above the root.
    auto popLast = [&] {
        auto slash = out.rfind('/');
        out.erase(slash == std::string::npos ? 0 : slash);
    };
    while (!in.empty()) {
        if (starts("../")) {
            in.erase(0, 3);
        } else if (starts("./")) {
            in.erase(0, 2);
        } else if (starts("/./")) {
            in.replace(0, 3, "/");
        } else if (in == "/.") {
            in = "/";
        } else if (starts("/../")) {
            in.replace(0, 4, "/");
            popLast();
        } else if (in == "/..") {
            in = "/";
            popLast();
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // A segment keeps its leading slash, so the search for the next one starts behind it;
            // starting at 0 would find an empty segment and never finish.
            std::size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            if (next == std::string::npos) next = in.size();
            out += in.substr(0, next);
            in.erase(0, next);
        }
    }
    return out;
}

// The flags tell an absent part from an empty one: "a?" has a query and "a" has none, and join
// must give each back unchanged.
struct Parts {
    std::string scheme, authority, path, query, fragment;
    bool hasAuthority = false, hasQuery = false, hasFragment = false;
};

// The order matters. The fragment comes off first because a '?' after '#' belongs to it, then the
// query, and only then is a '/' searched for to end the authority.
Parts split(std::string_view a) {
    Parts p;
    std::string s = addressScheme(a);
    if (!s.empty()) {
        p.scheme = s;
        // Lowercasing keeps the length, so the scheme's size still fits the original text; the
        // extra 1 is the colon.
        a.remove_prefix(s.size() + 1);
    }
    if (auto h = a.find('#'); h != std::string_view::npos) {
        p.fragment = std::string(a.substr(h + 1));
        p.hasFragment = true;
        a = a.substr(0, h);
    }
    if (auto q = a.find('?'); q != std::string_view::npos) {
        p.query = std::string(a.substr(q + 1));
        p.hasQuery = true;
        a = a.substr(0, q);
    }
    if (a.substr(0, 2) == "//") {
        a.remove_prefix(2);
        auto slash = a.find('/');
        p.authority = std::string(a.substr(0, slash));
        p.hasAuthority = true;
        a = slash == std::string_view::npos ? std::string_view{} : a.substr(slash);
    }
    p.path = std::string(a);
    return p;
}

std::string join(const Parts& p) {
    std::string r;
    if (!p.scheme.empty()) r += p.scheme + ":";
    if (p.hasAuthority) r += "//" + p.authority;
    r += p.path;
    if (p.hasQuery) r += "?" + p.query;
    if (p.hasFragment) r += "#" + p.fragment;
    return r;
}

}  // namespace

// Returns the scheme in lower case, or nothing if another character turns up before the colon:
// "a/b:c" has no scheme, because the slash ends the search.
std::string addressScheme(std::string_view a) {
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    if (a.empty() || !std::isalpha(static_cast<unsigned char>(a[0]))) return {};
    for (std::size_t i = 1; i < a.size(); ++i) {
        char c = a[i];
        if (c == ':') {
            std::string s(a.substr(0, i));
            for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return s;
        }
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return {};
    }
    return {};
}

// A reference with its own scheme, or one without a base, comes back untouched, dot segments
// included. Otherwise it takes from the base whatever it lacks: "../c" against the path "/a/b"
// merges to "/a/../c" and becomes "/c".
std::string resolveReference(std::string_view base, std::string_view ref) {
    if (!addressScheme(ref).empty() || base.empty()) return std::string(ref);
    Parts b = split(base), r = split(ref);
    Parts t;
    t.scheme = b.scheme;
    if (r.hasAuthority) {
        t.authority = r.authority;
        t.hasAuthority = true;
        t.path = removeDotSegments(r.path);
        t.query = r.query;
        t.hasQuery = r.hasQuery;
    } else {
        t.authority = b.authority;
        t.hasAuthority = b.hasAuthority;
        // An empty path means the same document, so the base's path stays, and its query too
        // unless the reference brings one. The fragment is taken from the reference in either
        // case.
        if (r.path.empty()) {
            t.path = b.path;
            t.query = r.hasQuery ? r.query : b.query;
            t.hasQuery = r.hasQuery || b.hasQuery;
        } else {
            if (r.path[0] == '/') {
                t.path = removeDotSegments(r.path);
            } else {
                std::string merged;
                // A base with a host but no path needs the slash added, or the host and the path
                // would run together.
                if (b.hasAuthority && b.path.empty())
                    merged = "/" + r.path;
                else {
                    // The base's last segment is replaced, so everything after its final slash is
                    // dropped.
                    auto slash = b.path.rfind('/');
                    merged =
                        (slash == std::string::npos ? std::string() : b.path.substr(0, slash + 1)) +
                        r.path;
                }
                t.path = removeDotSegments(merged);
            }
            t.query = r.query;
            t.hasQuery = r.hasQuery;
        }
    }
    t.fragment = r.fragment;
    t.hasFragment = r.hasFragment;
    return join(t);
}

// Works on bytes, not characters: a space becomes "%20", and a two-byte UTF-8 letter becomes two
// escapes.
std::string percentEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Returns false for a cut-off or non-hexadecimal escape and for "%00", since a zero byte would end
// the path early in C file calls. On failure out holds only what was decoded so far. A '+' is left
// as it is.
bool percentDecode(std::string_view text, std::string& out) {
    out.clear();
    auto val = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int hi = val(text[i + 1]), lo = val(text[i + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Slashes stay, as they separate the path's segments; an absolute path brings the third slash
// after "file:" itself.
std::string fileAddress(std::string_view absolutePath) {
    std::string out = "file://";
    for (unsigned char c : absolutePath) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += percentEncode(std::string_view(reinterpret_cast<const char*>(&c), 1));
    }
    return out;
}

// Parameters have to go before the fragment, so that is cut off and put back last: "p?a=1#top"
// with b set to "x y" gives "p?a=1&b=x%20y#top".
std::string withQuery(std::string_view address,
                      const std::vector<std::pair<std::string, std::string>>& params) {
    std::string a(address), fragment;
    if (auto h = a.find('#'); h != std::string::npos) {
        fragment = a.substr(h);
        a.resize(h);
    }
    char sep = a.find('?') == std::string::npos ? '?' : '&';
    // An address already ending in '?' or '&' needs no separator before the first parameter; later
    // ones still get '&'.
    if (!a.empty() && (a.back() == '?' || a.back() == '&')) sep = 0;
    for (const auto& [k, v] : params) {
        if (sep) a += sep;
        a += percentEncode(k) + "=" + percentEncode(v);
        sep = '&';
    }
    return a + fragment;
}

AddressPolicy::AddressPolicy(const std::string& catalogueRoot) {
    if (catalogueRoot.empty()) return;
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(catalogueRoot, ec), ec);
    // If the root cannot be resolved it stays empty, and check() then refuses file addresses just
    // as it does with no catalogue.
    root_ = ec ? std::string() : p.lexically_normal().string();
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

// kind is set only where an address is accepted; each refusal fills in why and returns at once. A
// relative address is judged by the scheme it takes from base.
CheckedAddress AddressPolicy::check(std::string_view address, std::string_view base,
                                    bool allowFolder) const {
    CheckedAddress out;
    std::string full = resolveReference(base, address);
    out.address = full;
    if (full.empty()) {
        out.why = "the address is empty";
        return out;
    }
    std::string scheme = addressScheme(full);
    if (scheme == "http" || scheme == "https") {
        full.replace(0, scheme.size(), scheme);  // schemes are case-insensitive
        out.address = full;
        if (!isWebAddress(full)) {
            out.why = "not a well-formed web address";
            return out;
        }
        out.kind = AddressKind::Web;
        return out;
    }
    if (scheme != "file") {
        out.why = scheme.empty() ? "a relative address with no document to resolve it against"
                                 : "the scheme '" + scheme +
                                       "' is not followed (only http, https "
                                       "and files of the house-ad catalogue are)";
        return out;
    }
    // This looks at the address while it is still encoded, so a blank in a file name has to arrive
    // as "%20".
    if (hasControlOrBlank(full)) {
        out.why = "control characters or blanks in a file address";
        return out;
    }
    Parts p = split(full);
    if (p.hasAuthority && !p.authority.empty() && p.authority != "localhost") {
        out.why = "a file address on another host ('" + p.authority + "')";
        return out;
    }
    std::string path;
    // Decoding comes after splitting, so an escaped '?' or '#' remains part of the file name
    // instead of starting a query or fragment.
    if (!percentDecode(p.path, path) || path.empty() || path[0] != '/') {
        out.why = "a malformed file path";
        return out;
    }
    if (root_.empty()) {
        out.why = "files are not followed here (no house-ad catalogue)";
        return out;
    }
    // Canonical before the comparison: "..", "." and symbolic links cannot lead out. A file
    // that does not exist (yet) is still an address inside or outside; reading it fails later.
    std::error_code ec;
    // The weak form resolves the part of the path that exists and accepts a missing remainder,
    // where the strict form would report an error.
    fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
    if (ec) {
        out.why = "the path cannot be resolved (" + ec.message() + ")";
        return out;
    }
    std::string c = canonical.lexically_normal().string();
    while (c.size() > 1 && c.back() == '/') c.pop_back();
    // A shared prefix is not enough; the next character must be a slash. With the root
    // "/ads/house", "/ads/house/a.png" is inside and "/ads/housing/a.png" is not.
    bool inside = c.compare(0, root_.size(), root_) == 0 &&
                  (c.size() == root_.size() || c[root_.size()] == '/');
    // The root itself counts as a folder, so it passes only with allowFolder.
    if (!inside || (c.size() == root_.size() && !allowFolder)) {
        out.why = "the file lies outside the house-ad catalogue " + root_;
        return out;
    }
    // Only an existing entry has a type to check; devices, sockets and the like are refused.
    if (fs::exists(canonical, ec)) {
        bool folder = fs::is_directory(canonical, ec);
        if (folder && !allowFolder) {
            out.why = "a folder, not a file";
            return out;
        }
        if (!folder && !fs::is_regular_file(canonical, ec)) {
            out.why = "not a regular file";
            return out;
        }
    }
    out.kind = AddressKind::File;
    // For a file, address now holds the canonical path, without scheme or escapes, in place of the
    // resolved address set at the start.
    out.address = c;
    return out;
}

}  // namespace heist
