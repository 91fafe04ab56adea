/*
 * Supplies the tables that pair enumerators with their text names, one table for each enumeration
 * the ad code reads from scene files. adsprefName() searches its table in the other direction,
 * from value to name, for log lines.
 */
#include "ads/AdsTypes.h"

namespace heist {

const std::vector<std::pair<std::string_view, Adspref>>& EnumNames<Adspref>::names() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The views point at string literals, which live as long. The tables below work the
    // same way.
    static const std::vector<std::pair<std::string_view, Adspref>> n = {
        {"Menu", Adspref::Menu},
        {"Selection", Adspref::Selection},
        {"GameEnd", Adspref::GameEnd},
        {"GamePause", Adspref::GamePause},
        {"JustStatic", Adspref::JustStatic}};
    return n;
}

// Searches from the front and returns the first match. A value outside the table, such as 7 cast
// to Adspref, gives "unknown".
std::string_view adsprefName(Adspref p) {
    for (const auto& [name, v] : EnumNames<Adspref>::names())
        if (v == p) return name;
    return "unknown";
}

const std::vector<std::pair<std::string_view, BannerType>>& EnumNames<BannerType>::names() {
    static const std::vector<std::pair<std::string_view, BannerType>> n = {
        {"Simple_Banner", BannerType::Simple_Banner},
        {"Smart_Banner", BannerType::Smart_Banner},
        {"Adaptive_Banner", BannerType::Adaptive_Banner}};
    return n;
}

const std::vector<std::pair<std::string_view, ShowBannerEnum>>& EnumNames<ShowBannerEnum>::names() {
    static const std::vector<std::pair<std::string_view, ShowBannerEnum>> n = {
        {"hideBanner", ShowBannerEnum::hideBanner}, {"showBanner", ShowBannerEnum::showBanner}};
    return n;
}

const std::vector<std::pair<std::string_view, BigBanner>>& EnumNames<BigBanner>::names() {
    static const std::vector<std::pair<std::string_view, BigBanner>> n = {
        {"Show", BigBanner::Show}, {"Hide", BigBanner::Hide}};
    return n;
}

// AdsTypes.h does not declare this enumeration itself, so a position added to it needs a row here
// before it has a name.
const std::vector<std::pair<std::string_view, AdPosition>>& EnumNames<AdPosition>::names() {
    static const std::vector<std::pair<std::string_view, AdPosition>> n = {
        {"Top", AdPosition::Top},
        {"Bottom", AdPosition::Bottom},
        {"TopLeft", AdPosition::TopLeft},
        {"TopRight", AdPosition::TopRight},
        {"BottomLeft", AdPosition::BottomLeft},
        {"BottomRight", AdPosition::BottomRight},
        {"Center", AdPosition::Center}};
    return n;
}

}  // namespace heist
