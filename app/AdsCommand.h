#pragma once
// `heist ads ...`: operator commands of the ad client.
#include <ostream>
#include <string>
#include <vector>

namespace heist {

/// `inspect FILE|ADDRESS [--placement interstitial|rewarded|rewarded_interstitial|banner|mrec]
/// [--content DIR]`: prints what the ad client understands of a VAST answer. Returns 0 when
/// it holds a playable ad, 1 when not, 2 for a bad command line.
int runAdsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace heist
