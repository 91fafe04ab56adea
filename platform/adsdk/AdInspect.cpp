/*
 * Runs one ad request and prints what came of it as text, with an exit code. The target becomes
 * either a policy-checked web address or a local file path taken as it is, and resolveAd does the
 * fetching and choosing. Documents, refusals and error addresses are printed before the result is
 * tested, so a failed answer still shows how far it got; the chosen creative and the tracking
 * counts follow only on success.
 */
#include "platform/adsdk/AdInspect.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/adsdk/AdResolver.h"

namespace heist {

namespace {
std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}
}  // namespace

int inspectAds(const std::string& target, const InspectOptions& options, std::ostream& out) {
    std::string catalogue = options.contentDir.empty()
                                ? std::string()
                                : (std::filesystem::path(options.contentDir) / "ads").string();
    AddressPolicy policy(catalogue);
    AdRequest req;
    req.format = options.format;
    req.screenWidth = options.screenWidth;
    req.screenHeight = options.screenHeight;
    if (options.format == AdFormat::MediumRectangle) {
        // Only the medium rectangle gets a slot size here; other formats keep the request's own
        // defaults.
        req.slotWidth = 300;
        req.slotHeight = 250;
    }
    req.decodeSound = false;
    std::string scheme = addressScheme(target);
    if (scheme == "http" || scheme == "https") {
        req.server = policy.check(target);
    } else {
        // The operator's own file is read wherever it is.
        std::string path = target;
        if (scheme == "file") {
            std::string decoded;
            if (percentDecode(target.substr(target.find(':') + 1), decoded)) path = decoded;
            while (path.size() > 1 && path[0] == '/' && path[1] == '/') path.erase(0, 1);
        }
        std::error_code ec;
        std::filesystem::path abs = std::filesystem::absolute(path, ec);
        // The address is filled in by hand, without policy.check, because the operator may name a
        // file outside the catalogue; resolveAd still gets the policy for what the document refers
        // to.
        req.server.kind = AddressKind::File;
        req.server.address = abs.lexically_normal().string();
        if (!std::filesystem::is_regular_file(abs, ec)) {
            out << "fault: " << target << " is not a readable file\n";
            return 1;
        }
    }
    if (!req.server.ok()) {
        out << "fault: " << target << " is not followed: " << req.server.why << "\n";
        return 1;
    }
    AdFetcher fetcher;
    ResolveOutcome r = resolveAd(req, policy, fetcher);
    out << "placement: " << adFormatName(options.format) << " (" << options.screenWidth << "x"
        << options.screenHeight << ")\n";
    int n = 0;
    for (const DocumentNote& d : r.documents) {
        out << "document " << ++n << ": " << d.address << "\n  " << d.summary << "\n";
        for (const std::string& l : d.lines) out << "  " << l << "\n";
    }
    for (const std::string& refused : r.refusals) out << "refused: " << refused << "\n";
    for (const ErrorReport& e : r.errorReports)
        for (const std::string& a : e.addresses)
            out << "error address (code " << e.vastCode << "): " << a << "\n";
    if (!r.ok) {
        out << "fault: " << r.error.describe();
        if (r.error.vastCode) out << " (VAST error " << r.error.vastCode << ")";
        out << "\n";
        return 1;
    }
    const ResolvedAd& ad = r.ad;
    const LoadedCreative& c = ad.creative;
    out << "ad: '" << (ad.adTitle.empty() ? ad.adId : ad.adTitle) << "' from " << ad.adSystem
        << " (VAST " << ad.version << ", " << ad.chain.size() << " document"
        << (ad.chain.size() == 1 ? "" : "s") << ")\n";
    // A picture and a video keep their size in different members, so kind decides which is read.
    int w = c.kind == MediaKind::Image ? c.image.width : c.video.width;
    int h = c.kind == MediaKind::Image ? c.image.height : c.video.height;
    out << "chosen: " << c.source << " " << (c.type.empty() ? "picture" : c.type) << " " << w << "x"
        << h << ", " << seconds(c.duration);
    if (c.kind == MediaKind::Video) out << (c.video.hasSound ? ", with sound" : ", silent");
    // A negative skip offset means the creative has none; 0 is a real value and prints as 0.0 s.
    if (c.skipOffset >= 0) out << ", skippable after " << seconds(c.skipOffset);
    out << "\n  " << c.address << "\n";
    if (!c.clickThrough.empty()) out << "click-through: " << c.clickThrough << "\n";
    std::map<std::string, int> events;
    // Counts addresses per event name, so two start addresses print as start (2), with the names
    // in sorted order.
    for (const VastTracking& t : ad.tracking.events) ++events[t.event];
    out << "impression addresses: " << ad.tracking.impressions.size()
        << ", error addresses: " << ad.tracking.errors.size()
        << ", click tracking: " << ad.tracking.clickTracking.size() << "\n";
    out << "tracking events:";
    if (events.empty()) out << " none";
    for (const auto& [e, count] : events) out << " " << e << " (" << count << ")";
    out << "\nfaults: none\n";
    return 0;
}

}  // namespace heist
