/*
 * Fills in bracketed names in an address and makes the generated values they may need.
 * expandMacros scans the address once from left to right, and text it has put in is not scanned
 * again, so brackets inside a value are never expanded. Each value goes through percentEncode,
 * while the address around it is copied unchanged.
 */
#include "platform/adsdk/VastMacros.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/adsdk/AdAddress.h"

namespace heist {

std::string makeCacheBuster() {
    // One generator per thread, seeded on first use, needs no lock.
    static thread_local std::mt19937 rng{std::random_device{}()};
    // Both ends are included, so the number has at most eight digits; 42 is padded to "00000042".
    std::uniform_int_distribution<int> d(0, 99999999);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08d", d(rng));
    return buf;
}

std::string isoTimestampNow() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // gmtime_r fills the caller's tm, whereas gmtime returns a shared buffer that another thread
    // could overwrite.
    gmtime_r(&t, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    return buf;
}

std::string vastClock(double seconds) {
    if (seconds < 0) seconds = 0;
    // Rounding once, before the split, carries into the higher fields: 59.9996 becomes 60000 ms
    // and prints "00:01:00.000", not 60 seconds.
    long long ms = static_cast<long long>(seconds * 1000 + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return buf;
}

std::string expandMacros(std::string_view a, const MacroValues& v) {
    std::string out;
    out.reserve(a.size());
    std::size_t i = 0;
    while (i < a.size()) {
        std::size_t open = a.find('[', i);
        if (open == std::string_view::npos) {
            out.append(a.substr(i));
            break;
        }
        // A name runs to the first closing bracket. If none follows, the rest of the address is
        // copied as it stands.
        std::size_t close = a.find(']', open + 1);
        if (close == std::string_view::npos) {
            out.append(a.substr(i));
            break;
        }
        out.append(a.substr(i, open - i));
        std::string_view name = a.substr(open + 1, close - open - 1);
        std::string value;
        bool known = true;
        if (name == "ERRORCODE") {
            // Without an error code the macro stays in the address, brackets included.
            if (v.errorCode > 0)
                value = std::to_string(v.errorCode);
            else
                known = false;
        } else if (name == "CACHEBUSTING") {
            // An empty field means a fresh value for each occurrence; set it to have the same
            // number throughout an address.
            value = v.cacheBuster.empty() ? makeCacheBuster() : v.cacheBuster;
        } else if (name == "TIMESTAMP") {
            value = v.timestamp.empty() ? isoTimestampNow() : v.timestamp;
        } else if (name == "ADPLAYHEAD" || name == "MEDIAPLAYHEAD") {
            value = v.adPlayhead < 0 ? "-1" : vastClock(v.adPlayhead);
        } else if (name == "CONTENTPLAYHEAD") {
            value = "-1";  // an ad outside any content video
        } else if (name == "ASSETURI") {
            value = v.assetUri.empty() ? "-1" : v.assetUri;
        } else if (name == "PLAYERSIZE") {
            value = std::to_string(v.playerWidth) + "," + std::to_string(v.playerHeight);
        } else if (name == "REGULATIONS") {
            value = v.childDirected ? "coppa" : "-1";
        } else if (name == "LIMITADTRACKING") {
            value = v.childDirected ? "1" : "0";
        } else if (name == "GDPRCONSENT") {
            value = v.consent ? "1" : "0";
        } else if (name == "APPBUNDLE") {
            value = v.appBundle;
        } else {
            known = false;
        }
        if (known)
            out += percentEncode(value);
        else
            out.append(a.substr(open, close - open + 1));
        i = close + 1;
    }
    return out;
}

}  // namespace heist
