/*
 * Turns XML text into the VastDocument model by walking a pugixml tree. parseVast checks that the
 * text is well formed, then the root name, then the version, and stops with a code at the first
 * failure; after that it reads the ads one by one, with readCreatives and the smaller readers
 * filling in the nested parts. Past the version check nothing fails the parse: a missing or
 * malformed value becomes an empty string, 0, -1 or a default. Strings are copied out of the tree,
 * so the result outlives it. Offsets stay as text, because a percentage needs a duration to be
 * resolved.
 */
#include "platform/adsdk/VastDocument.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>

namespace heist {

namespace {

// The casts to unsigned char matter: isspace is undefined for negative values, which bytes of
// UTF-8 text can be where char is signed. For blank input the first loop runs up to b and the
// result is empty.
std::string trimXml(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

std::string lowerXml(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// The text of an element: every text and CDATA child joined, trimmed.
std::string text(const pugi::xml_node& n) {
    // Joining keeps a value whole when it is split between plain text and CDATA. A missing element
    // is a null node without children and gives an empty string, so callers pass the result of
    // child() unchecked.
    std::string out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    return trimXml(out);
}

// The result is 0 or positive. An absent attribute reads as "", which from_chars rejects, and
// negative or overflowing numbers also give 0. Parsing stops at the first non-digit, so "640px"
// gives 640, but " 640" gives 0 because from_chars skips no blanks.
int intAttr(const pugi::xml_node& n, const char* name) {
    const char* v = n.attribute(name).value();
    int out = 0;
    std::string_view s(v);
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return (r.ec == std::errc() && out > 0) ? out : 0;
}

// The default stands both for an absent attribute and for a value that is not one of the four
// accepted words, such as "yes".
bool boolAttr(const pugi::xml_node& n, const char* name, bool def) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    std::string v = lowerXml(trimXml(a.value()));
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return def;
}

/// Children named `name` that carry an address, each trimmed; empty ones are dropped.
std::vector<std::string> addresses(const pugi::xml_node& parent, const char* name) {
    std::vector<std::string> out;
    for (pugi::xml_node c : parent.children(name))
        if (std::string t = text(c); !t.empty()) out.push_back(std::move(t));
    return out;
}

void readTracking(const pugi::xml_node& events, std::vector<VastTracking>& out) {
    for (pugi::xml_node t : events.children("Tracking")) {
        VastTracking tr;
        tr.event = trimXml(t.attribute("event").value());
        tr.offset = trimXml(t.attribute("offset").value());
        tr.address = text(t);
        // An entry needs both an event and an address to be kept. Order and duplicates stay as in
        // the document, and the offset may be empty.
        if (!tr.event.empty() && !tr.address.empty()) out.push_back(std::move(tr));
    }
}

void readResources(const pugi::xml_node& n, std::vector<VastResource>& out) {
    for (pugi::xml_node r = n.first_child(); r; r = r.next_sibling()) {
        VastResource res;
        std::string_view name = r.name();
        if (name == "StaticResource") {
            res.kind = VastResource::Kind::Static;
            res.creativeType = lowerXml(trimXml(r.attribute("creativeType").value()));
        } else if (name == "IFrameResource") {
            res.kind = VastResource::Kind::IFrame;
        } else if (name == "HTMLResource") {
            res.kind = VastResource::Kind::Html;
        } else {
            // Other children, such as click addresses or tracking events, are passed over, so
            // callers can hand in the whole NonLinear or Companion element.
            continue;
        }
        res.content = text(r);
        if (!res.content.empty()) out.push_back(std::move(res));
    }
}

void readLinear(const pugi::xml_node& n, VastLinear& l) {
    // Tells a creative with an empty Linear element from one that has none, since the other fields
    // could look the same.
    l.present = true;
    l.duration = parseVastTime(text(n.child("Duration")));
    l.skipOffset = trimXml(n.attribute("skipoffset").value());
    for (pugi::xml_node m : n.child("MediaFiles").children("MediaFile")) {
        VastMediaFile f;
        f.address = text(m);
        if (f.address.empty()) continue;
        f.delivery = lowerXml(trimXml(m.attribute("delivery").value()));
        f.type = lowerXml(trimXml(m.attribute("type").value()));
        f.codec = trimXml(m.attribute("codec").value());
        f.apiFramework = trimXml(m.attribute("apiFramework").value());
        f.id = trimXml(m.attribute("id").value());
        f.width = intAttr(m, "width");
        f.height = intAttr(m, "height");
        f.bitrate = intAttr(m, "bitrate");
        if (f.bitrate == 0) {
            // Both bounds are needed: 500 and 1500 give 1000, while a single one leaves the
            // bitrate at 0, meaning unknown.
            int lo = intAttr(m, "minBitrate"), hi = intAttr(m, "maxBitrate");
            if (lo > 0 && hi > 0) f.bitrate = (lo + hi) / 2;
        }
        f.fileSize = intAttr(m, "fileSize");
        l.mediaFiles.push_back(std::move(f));
    }
    readTracking(n.child("TrackingEvents"), l.tracking);
    pugi::xml_node clicks = n.child("VideoClicks");
    l.clickThrough = text(clicks.child("ClickThrough"));
    l.clickTracking = addresses(clicks, "ClickTracking");
}

void readCreatives(const pugi::xml_node& parent, std::vector<VastCreative>& out) {
    for (pugi::xml_node c : parent.child("Creatives").children("Creative")) {
        VastCreative cr;
        cr.id = trimXml(c.attribute("id").value());
        cr.adId = trimXml(c.attribute("adId").value());
        if (cr.adId.empty()) cr.adId = trimXml(c.attribute("AdID").value());  // VAST 2 spelling
        cr.sequence = intAttr(c, "sequence");
        if (pugi::xml_node lin = c.child("Linear")) readLinear(lin, cr.linear);
        if (pugi::xml_node nla = c.child("NonLinearAds")) {
            for (pugi::xml_node nl : nla.children("NonLinear")) {
                VastNonLinear v;
                v.id = trimXml(nl.attribute("id").value());
                v.width = intAttr(nl, "width");
                v.height = intAttr(nl, "height");
                v.minSuggestedDuration =
                    parseVastTime(trimXml(nl.attribute("minSuggestedDuration").value()));
                readResources(nl, v.resources);
                v.clickThrough = text(nl.child("NonLinearClickThrough"));
                v.clickTracking = addresses(nl, "NonLinearClickTracking");
                cr.nonLinears.push_back(std::move(v));
            }
            // These events belong to the enclosing NonLinearAds element, so one list serves all
            // its non-linears; companions each carry their own.
            readTracking(nla.child("TrackingEvents"), cr.nonLinearTracking);
        }
        if (pugi::xml_node ca = c.child("CompanionAds")) {
            for (pugi::xml_node co : ca.children("Companion")) {
                VastCompanion v;
                v.id = trimXml(co.attribute("id").value());
                v.width = intAttr(co, "width");
                v.height = intAttr(co, "height");
                readResources(co, v.resources);
                v.clickThrough = text(co.child("CompanionClickThrough"));
                v.clickTracking = addresses(co, "CompanionClickTracking");
                readTracking(co.child("TrackingEvents"), v.tracking);
                v.altText = text(co.child("AltText"));
                cr.companions.push_back(std::move(v));
            }
        }
        out.push_back(std::move(cr));
    }
}

int lineOf(std::string_view xml, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    std::size_t end = std::min(static_cast<std::size_t>(offset), xml.size());
    return 1 +
           static_cast<int>(std::count(xml.begin(), xml.begin() + static_cast<long>(end), '\n'));
}

}  // namespace

double parseVastTime(std::string_view s) {
    std::string t = trimXml(s);
    // Requiring a leading digit turns away empty text and a signed hour before any splitting.
    if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return -1;
    int h = 0, m = 0;
    double sec = 0;
    // HH:MM:SS or HH:MM:SS.mmm; hours may have more than two digits.
    auto c1 = t.find(':');
    if (c1 == std::string::npos) return -1;
    auto c2 = t.find(':', c1 + 1);
    if (c2 == std::string::npos) return -1;
    // Accepts a piece only if from_chars consumes all of it, so "5x" and numbers too large for int
    // fail. A fourth field fails here too, as its colon ends up inside the seconds.
    auto num = [](std::string_view v, int& out) {
        if (v.empty()) return false;
        auto r = std::from_chars(v.data(), v.data() + v.size(), out);
        return r.ec == std::errc() && r.ptr == v.data() + v.size() && out >= 0;
    };
    std::string_view all(t);
    if (!num(all.substr(0, c1), h) || !num(all.substr(c1 + 1, c2 - c1 - 1), m) || m > 59) return -1;
    std::string_view secs = all.substr(c2 + 1);
    auto dot = secs.find('.');
    int whole = 0;
    // Without a dot, substr(0, npos) takes the whole piece.
    if (!num(secs.substr(0, dot), whole) || whole > 59) return -1;
    sec = whole;
    if (dot != std::string_view::npos) {
        std::string_view frac = secs.substr(dot + 1);
        // Nine digits is the limit because 999999999 still fits an int.
        if (frac.empty() || frac.size() > 9) return -1;
        int f = 0;
        if (!num(frac, f)) return -1;
        // The scale follows the number of digits, so leading zeros count: "250" is 250 / 1000 =
        // 0.25 and "05" is 5 / 100 = 0.05.
        double scale = 1;
        for (std::size_t i = 0; i < frac.size(); ++i) scale *= 10;
        sec += f / scale;
    }
    // "01:02:03.5" gives 3600 + 120 + 3.5 = 3723.5.
    return h * 3600.0 + m * 60.0 + sec;
}

double resolveVastOffset(std::string_view text, double duration) {
    std::string t = trimXml(text);
    if (t.empty()) return -1;
    if (t.back() == '%') {
        if (duration < 0) return -1;
        // The number must reach right up to the percent sign, so "25 %" is malformed.
        std::string_view v(t.data(), t.size() - 1);
        double p = 0;
        auto r = std::from_chars(v.data(), v.data() + v.size(), p);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size() || p < 0 || p > 100) return -1;
        // "25%" of 30 seconds is 7.5.
        return duration * p / 100.0;
    }
    // A clock offset is not compared with the duration, so it can lie past the end of the video.
    return parseVastTime(t);
}

// Versions are compared as text, not as numbers: "3.00" and an empty version are refused.
bool vastVersionSupported(std::string_view version) {
    std::string v = trimXml(version);
    static const char* const known[] = {"2", "2.0", "2.0.1", "3", "3.0", "4", "4.0", "4.1", "4.2"};
    for (const char* k : known)
        if (v == k) return true;
    return false;
}

VastParseResult parseVast(std::string_view xml) {
    VastParseResult out;
    pugi::xml_document doc;
    // No entity or DOCTYPE processing beyond XML's own five entities: nothing is fetched.
    pugi::xml_parse_result r =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    // load_buffer parses a copy of its own, so xml is unchanged and the line can be counted in it.
    if (!r) {
        out.vastCode = 100;
        out.message = "line " + std::to_string(lineOf(xml, r.offset)) + ": " + r.description();
        return out;
    }
    pugi::xml_node root = doc.document_element();
    // A null node's name is an empty string, so strcmp has text to compare. The match is
    // case-sensitive.
    if (std::strcmp(root.name(), "VAST") != 0) {
        out.vastCode = 101;
        out.message = std::string("the document is not VAST (its root element is <") +
                      (root ? root.name() : "") + ">)";
        return out;
    }
    // A reference into the result: after a version failure the version that was read is still
    // there for the caller.
    VastDocument& d = out.document;
    d.version = trimXml(root.attribute("version").value());
    if (!vastVersionSupported(d.version)) {
        out.vastCode = 102;
        out.message = "VAST version '" + d.version + "' is not supported (2.0 to 4.2 are)";
        return out;
    }
    d.errors = addresses(root, "Error");
    for (pugi::xml_node a : root.children("Ad")) {
        VastAd ad;
        ad.id = trimXml(a.attribute("id").value());
        ad.sequence = intAttr(a, "sequence");
        ad.line = lineOf(xml, a.offset_debug());
        // InLine wins when an ad holds both elements; the wrapper fields then keep their defaults.
        pugi::xml_node body = a.child("InLine");
        if (!body) {
            body = a.child("Wrapper");
            if (!body) continue;  // an <Ad> with neither is skipped, as players do
            ad.wrapper = true;
            ad.adTagUri = text(body.child("VASTAdTagURI"));
            ad.followAdditionalWrappers = boolAttr(body, "followAdditionalWrappers", true);
            ad.allowMultipleAds = boolAttr(body, "allowMultipleAds", false);
            ad.fallbackOnNoAd = boolAttr(body, "fallbackOnNoAd", false);
        }
        ad.adSystem = text(body.child("AdSystem"));
        ad.adTitle = text(body.child("AdTitle"));
        ad.description = text(body.child("Description"));
        ad.advertiser = text(body.child("Advertiser"));
        ad.impressions = addresses(body, "Impression");
        ad.errors = addresses(body, "Error");
        readCreatives(body, ad.creatives);
        d.ads.push_back(std::move(ad));
    }
    // A document without ads also succeeds. Callers must look at the ads list themselves and use
    // the root's error addresses when it is empty.
    out.ok = true;
    return out;
}

}  // namespace heist
