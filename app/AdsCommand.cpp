/*
 * Parses the arguments of `heist ads inspect` and passes the target and options to inspectAds,
 * whose result becomes the exit code. Bad arguments print the usage on `err` and return 2, as does
 * any call in a build without the ad client.
 */
#include "app/AdsCommand.h"

#include "app/Game.h"

#ifdef HEIST_HAS_ADSDK
#include "platform/adsdk/AdInspect.h"
#endif

namespace heist {

int runAdsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const char* usage =
        "usage: heist ads inspect FILE|ADDRESS [--placement interstitial|rewarded|"
        "rewarded_interstitial|banner|mrec] [--content DIR]\n";
#ifdef HEIST_HAS_ADSDK
    if (args.size() < 2 || args[0] != "inspect") {
        err << usage;
        return 2;
    }
    InspectOptions o;
    o.contentDir = defaultContentDir();
    std::string target;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option given last, without a value, fails this test and is then refused as
        // unexpected, because a target may not start with a dash.
        if ((a == "--placement" || a == "--content") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--content") {
                o.contentDir = v;
                continue;
            }
            bool known = false;
            // Placement names are compared with adFormatName's text, so they must agree with the
            // usage line.
            for (AdFormat f :
                 {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                  AdFormat::Banner, AdFormat::MediumRectangle})
                if (v == adFormatName(f)) {
                    o.format = f;
                    known = true;
                }
            if (!known) {
                err << "heist: unknown placement '" << v << "'\n" << usage;
                return 2;
            }
        } else if (target.empty() && (a.empty() || a[0] != '-')) {
            // Only one target is taken; a second one is reported as unexpected.
            target = a;
        } else {
            err << "heist: unexpected '" << a << "'\n" << usage;
            return 2;
        }
    }
    if (target.empty()) {
        err << usage;
        return 2;
    }
    return inspectAds(target, o, out);
#else
    (void)args;
    (void)out;
    err << "heist: this build has no ad client\n" << usage;
    return 2;
#endif
}

}  // namespace heist
