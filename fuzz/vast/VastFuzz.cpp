// libFuzzer harness: a VAST document from an ad server, through everything the client does
// with it short of fetching: parsing, the media choice, times and offsets, address resolution,
// macro expansion and the address rule.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/adsdk/AdAddress.h"
#include "platform/adsdk/MediaChoice.h"
#include "platform/adsdk/VastDocument.h"
#include "platform/adsdk/VastMacros.h"

using namespace heist;

namespace {
void touch(const AddressPolicy& policy, const std::string& base, const std::string& address) {
    MacroValues v;
    v.errorCode = 405;
    v.cacheBuster = "12345678";
    v.timestamp = "2024-01-01T00:00:00.000Z";
    std::string resolved = resolveReference(base, expandMacros(address, v));
    (void)policy.check(resolved);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    VastParseResult r = parseVast(xml);
    if (!r.ok) return 0;
    static const AddressPolicy policy;  // no catalogue: files are refused without disk access
    const std::string base = "http://127.0.0.1/vast/doc.xml";
    for (const std::string& e : r.document.errors) touch(policy, base, e);
    for (const VastAd& ad : r.document.ads) {
        touch(policy, base, ad.adTagUri);
        for (const std::string& a : ad.impressions) touch(policy, base, a);
        for (const VastCreative& c : ad.creatives) {
            const VastLinear& lin = c.linear;
            (void)resolveVastOffset(lin.skipOffset, lin.duration);
            MediaRanking ranking = rankMediaFiles(lin.mediaFiles, 1280, 720);
            for (int i : ranking.order)
                touch(policy, base, lin.mediaFiles[static_cast<std::size_t>(i)].address);
            for (const VastTracking& t : lin.tracking) {
                (void)resolveVastOffset(t.offset, lin.duration);
                touch(policy, base, t.address);
            }
            for (const VastNonLinear& n : c.nonLinears)
                for (const VastResource& res : n.resources) touch(policy, base, res.content);
            for (const VastCompanion& co : c.companions) touch(policy, base, co.clickThrough);
        }
    }
    return 0;
}
