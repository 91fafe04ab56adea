#pragma once
// The ad code's enumerations, with the names scene files use for them.
#include <string_view>
#include <utility>
#include <vector>

#include "platform/adsdk/AdTypes.h"
#include "platform/core/Registry.h"

namespace heist {

/// The placement a caller names at the interstitial entry. It changes nothing about which ad
/// shows, or whether one does.
enum class Adspref { Menu = 0, Selection = 1, GameEnd = 2, GamePause = 3, JustStatic = 4 };
template <>
struct EnumNames<Adspref> {
    static const std::vector<std::pair<std::string_view, Adspref>>& names();
};
std::string_view adsprefName(Adspref p);

/// Size of the standard and the failover banner. Any value but 1 and 3 gives the smart size.
enum class BannerType { Simple_Banner = 1, Smart_Banner = 2, Adaptive_Banner = 3 };
template <>
struct EnumNames<BannerType> {
    static const std::vector<std::pair<std::string_view, BannerType>>& names();
};

/// Banner policy: show and hide, or never keep a banner.
enum class ShowBannerEnum { hideBanner = 0, showBanner = 1 };
template <>
struct EnumNames<ShowBannerEnum> {
    static const std::vector<std::pair<std::string_view, ShowBannerEnum>>& names();
};

/// What opening or closing a big-banner panel does.
enum class BigBanner { Show = 0, Hide = 1 };
template <>
struct EnumNames<BigBanner> {
    static const std::vector<std::pair<std::string_view, BigBanner>>& names();
};

/// Banner positions in scene files: Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight,
/// Center.
template <>
struct EnumNames<AdPosition> {
    static const std::vector<std::pair<std::string_view, AdPosition>>& names();
};

}  // namespace heist
