// Which addresses the ad client follows (web addresses, and files only inside the house-ad
// catalogue), how relative ones resolve, and how macros expand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/adsdk/AdAddress.h"
#include "platform/adsdk/VastMacros.h"

namespace fs = std::filesystem;
using namespace heist;

namespace {

// Builds a real folder tree for each test, with content/ads as the permitted root. Beside it lie a
// secret folder and a file with a similar name, and inside it two links that lead out, so that the
// policy is tried against an actual file system.
struct Catalogue : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("heist-policy-" + std::to_string(::getpid()));
        // Clears what a run that ended before TearDown may have left under the same id; creating a
        // link that already exists would throw.
        fs::remove_all(dir);
        fs::create_directories(dir / "content" / "ads" / "sub");
        fs::create_directories(dir / "content" / "secret");
        std::ofstream(dir / "content" / "ads" / "a.xml") << "<VAST/>";
        std::ofstream(dir / "content" / "ads" / "sub" / "b.png") << "png";
        std::ofstream(dir / "content" / "secret" / "key.txt") << "secret";
        // Its path begins with the same characters as the root, "…/content/ads", so a plain prefix
        // comparison would wrongly let it in.
        std::ofstream(dir / "content" / "ads-evil.xml") << "x";
        // Both links have paths inside the catalogue but targets outside it. Only a check that
        // follows links can refuse them.
        fs::create_symlink(dir / "content" / "secret" / "key.txt",
                           dir / "content" / "ads" / "link.txt");
        fs::create_directory_symlink(dir / "content" / "secret",
                                     dir / "content" / "ads" / "dirlink");
    }
    // Removes the links themselves and does not follow them.
    void TearDown() override { fs::remove_all(dir); }
    std::string root() const { return (dir / "content" / "ads").string(); }
    // Joins the path as plain text, so a ".." in it is not tidied away before the address is
    // built.
    std::string file(const std::string& rel) const { return fileAddress(root() + "/" + rel); }
};

// Files are judged by where they really lead. "sub/../a.xml" comes back inside and passes, while
// "sub/../../secret/key.txt" climbs one level further and is refused; writing the dots as %2e%2e
// makes no difference.
TEST_F(Catalogue, WebAddressesAndCatalogueFilesPassEverythingElseIsRefused) {
    AddressPolicy policy(root());
    struct Case {
        std::string address;
        AddressKind kind;
        // Empty for accepted addresses. An empty text is found in any string, so the check on the
        // reason has no effect for those rows.
        const char* why;  // part of the refusal
    };
    const std::string outside = fileAddress((dir / "content" / "secret" / "key.txt").string());
    const Case cases[] = {
        {"http://127.0.0.1/vast.xml", AddressKind::Web, ""},
        {"HTTPS://127.0.0.1:8443/a?b=1", AddressKind::Web, ""},
        {file("a.xml"), AddressKind::File, ""},
        {file("sub/b.png"), AddressKind::File, ""},
        {file("missing.xml"), AddressKind::File, ""},  // inside: reading it fails later
        {file("sub/../a.xml"), AddressKind::File, ""},
        {"file://localhost" + root() + "/a.xml", AddressKind::File, ""},
        {file("../secret/key.txt"), AddressKind::Refused, "outside"},
        {file("sub/../../secret/key.txt"), AddressKind::Refused, "outside"},
        {outside, AddressKind::Refused, "outside"},
        {fileAddress((dir / "content" / "ads-evil.xml").string()), AddressKind::Refused, "outside"},
        {file("link.txt"), AddressKind::Refused, "outside"},
        {file("dirlink/key.txt"), AddressKind::Refused, "outside"},
        {"file://" + root() + "/%2e%2e/secret/key.txt", AddressKind::Refused, "outside"},
        {file("sub"), AddressKind::Refused, "folder"},
        {"file://elsewhere/etc/passwd", AddressKind::Refused, "another host"},
        {"file:///etc/passwd", AddressKind::Refused, "outside"},
        {"file://" + root() + "/a%00.xml", AddressKind::Refused, "malformed"},
        {"ftp://127.0.0.1/a.xml", AddressKind::Refused, "'ftp'"},
        {"javascript:alert(1)", AddressKind::Refused, "'javascript'"},
        {"data:text/xml;base64,PFZBU1Q+", AddressKind::Refused, "'data'"},
        {"gopher://127.0.0.1/", AddressKind::Refused, "'gopher'"},
        {"http://", AddressKind::Refused, "well-formed"},
        {"http://127.0.0.1/a b", AddressKind::Refused, "well-formed"},
        {"a.xml", AddressKind::Refused, "relative"},
        {"", AddressKind::Refused, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // No base document is given here, which is why the bare "a.xml" is refused as relative.
        CheckedAddress r = policy.check(c.address);
        EXPECT_EQ(r.kind, c.kind) << r.why;
        EXPECT_NE(r.why.find(c.why), std::string::npos) << r.why;
    }
}

// A relative address gets no extra rights from the document that contains it: it is resolved first
// and the result is judged like any other.
TEST_F(Catalogue, RelativeAddressesResolveAgainstTheirDocument) {
    AddressPolicy policy(root());
    EXPECT_EQ(policy.check("sub/b.png", file("a.xml")).kind, AddressKind::File);
    EXPECT_EQ(policy.check("../secret/key.txt", file("a.xml")).kind, AddressKind::Refused);
    // A leading slash replaces the whole path of the base, so this leaves the catalogue.
    EXPECT_EQ(policy.check("/etc/passwd", file("a.xml")).kind, AddressKind::Refused);
    // A web document's relative address stays on the web.
    CheckedAddress w = policy.check("media/v.webm", "http://127.0.0.1:9/vast/doc.xml");
    EXPECT_EQ(w.kind, AddressKind::Web);
    // The last segment of the base, "doc.xml", is dropped and the reference is appended to
    // "/vast/".
    EXPECT_EQ(w.address, "http://127.0.0.1:9/vast/media/v.webm");
    // The catalogue folder itself passes only where a folder is asked for (an ad server).
    EXPECT_EQ(policy.check(fileAddress(root())).kind, AddressKind::Refused);
    // The third argument permits a folder. Without it the same address is refused, just as "sub"
    // is in the table above.
    EXPECT_EQ(policy.check(fileAddress(root()), {}, true).kind, AddressKind::File);
    // No catalogue: no file at all.
    EXPECT_EQ(AddressPolicy().check(file("a.xml")).kind, AddressKind::Refused);
}

// Resolution is tested as pure text, without a policy or files.
TEST(AdAddress, ResolvesReferencesAsTheStandardDoes) {
    // RFC 3986, section 5.4.1 and 5.4.2 examples.
    const std::string base = "http://a/b/c/d;p?q";
    // For "../g" the base path "/b/c/d;p" loses its last segment, then "c", giving "/b/g". In
    // "../../../g" the surplus ".." is dropped at the root. "?y" replaces only the query, and an
    // empty reference keeps the base's query.
    const std::pair<const char*, const char*> cases[] = {
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"./../g", "http://a/b/g"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"", "http://a/b/c/d;p?q"},
        {"https://x/y", "https://x/y"},
    };
    for (const auto& [ref, want] : cases) {
        // Names the reference in a failure, since many rows expect the same result.
        SCOPED_TRACE(ref);
        EXPECT_EQ(resolveReference(base, ref), want);
    }
}

TEST(AdAddress, QueriesAndMacros) {
    // The slash in the value becomes %2F, so a unit identifier cannot be taken for part of the
    // path.
    EXPECT_EQ(withQuery("http://127.0.0.1/v", {{"unit", "ca-app/1"}, {"cb", "7"}}),
              "http://127.0.0.1/v?unit=ca-app%2F1&cb=7");
    // An address that already has a query is extended with "&", and the new pair goes before the
    // fragment, since anything after "#" would not be sent to the server.
    EXPECT_EQ(withQuery("http://127.0.0.1/v?x=1#f", {{"a b", "&"}}),
              "http://127.0.0.1/v?x=1&a%20b=%26#f");
    MacroValues v;
    v.errorCode = 405;
    v.cacheBuster = "00001234";
    v.timestamp = "2024-05-01T10:15:07.127Z";
    // Seconds into the ad: 65.25 becomes 00:01:05.250, then each colon is written as %3A.
    v.adPlayhead = 65.25;
    v.assetUri = "http://127.0.0.1/a.webm";
    v.playerWidth = 1280;
    v.playerHeight = 720;
    // This one flag shows up in two macros below, as "coppa" for the regulations and as 1 for
    // limited tracking.
    v.childDirected = true;
    // Values are percent-encoded as they are inserted, so the colons of the timestamp cannot upset
    // the address around them.
    EXPECT_EQ(expandMacros("http://e/?c=[ERRORCODE]&cb=[CACHEBUSTING]&t=[TIMESTAMP]", v),
              "http://e/?c=405&cb=00001234&t=2024-05-01T10%3A15%3A07.127Z");
    EXPECT_EQ(
        expandMacros(
            "p=[ADPLAYHEAD]&a=[ASSETURI]&s=[PLAYERSIZE]&r=[REGULATIONS]&l=[LIMITADTRACKING]", v),
        "p=00%3A01%3A05.250&a=http%3A%2F%2F127.0.0.1%2Fa.webm&s=1280%2C720&r=coppa&l=1");
    // Unknown macros, unclosed brackets and an error code that is not set stay as they are.
    MacroValues none;
    // An unset error code leaves its macro in place, which keeps it distinct from a real code.
    EXPECT_EQ(expandMacros("x=[NOSUCH]&e=[ERRORCODE]&[open", none),
              "x=[NOSUCH]&e=[ERRORCODE]&[open");
    // The content varies, so only the length is checked; it matches the eight digits used above.
    EXPECT_EQ(makeCacheBuster().size(), 8u);
}

}  // namespace
