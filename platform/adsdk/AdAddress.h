#pragma once
// Addresses an ad client follows, and the rule for which ones it may.
//
// A document's addresses (wrapper, media, tracking, error, click) are followed only when
// they are web addresses (http or https), or, for the on-disk house-ad catalogue, files
// inside the catalogue folder. A file address is made canonical first (symbolic links and
// ".." resolved) and refused unless the file it names lies inside the catalogue; any other
// scheme (ftp:, data:, javascript:, ...) is refused. Refusals name the address and the reason
// so the caller can log them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace heist {

enum class AddressKind { Web, File, Refused };

struct CheckedAddress {
    AddressKind kind = AddressKind::Refused;
    /// Web: the absolute address. File: the canonical path of the file (or folder).
    std::string address;
    /// Refused: why.
    std::string why;
    bool ok() const { return kind != AddressKind::Refused; }
};

class AddressPolicy {
public:
    /// `catalogueRoot`: the folder whose files may be read (the content's ads/ folder); empty
    /// allows no file at all.
    explicit AddressPolicy(const std::string& catalogueRoot = {});

    /// Checks `address`, first resolved against `base` when it is relative (a document's own
    /// address). Folders pass only when `allowFolder` is set (a catalogue as ad server).
    CheckedAddress check(std::string_view address, std::string_view base = {},
                         bool allowFolder = false) const;
    const std::string& catalogueRoot() const { return root_; }

private:
    std::string root_;  // canonical, no trailing slash
};

/// The scheme of an address in lower case ("http", "file"), or empty when it has none.
std::string addressScheme(std::string_view address);
/// Resolves a relative reference against a base address (RFC 3986, section 5.2).
std::string resolveReference(std::string_view base, std::string_view reference);
/// "file:///" + the path, with the characters that need it percent-encoded.
std::string fileAddress(std::string_view absolutePath);
/// Percent-encodes everything but the unreserved characters.
std::string percentEncode(std::string_view text);
/// Decodes %XX escapes; false for a malformed escape or an encoded NUL.
bool percentDecode(std::string_view text, std::string& out);
/// Appends query parameters (names and values percent-encoded) before any fragment.
std::string withQuery(std::string_view address,
                      const std::vector<std::pair<std::string, std::string>>& params);

}  // namespace heist
