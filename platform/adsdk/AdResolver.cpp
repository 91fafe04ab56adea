/*
 * Walks VAST documents depth first from the server address until one creative has been fetched and
 * decoded. follow() reads one document, calls itself for a wrapper and hands an inline ad to
 * tryInline(), which fills in the tracking and tries either the linear media files or the
 * pictures. What the wrappers contribute travels down by value in a Chain, so candidates next to
 * each other cannot mix their addresses. Notes, refusals, error reports and the ad itself gather
 * in one ResolveOutcome shared by reference. A success returns straight up through the recursion;
 * a failure lets the next candidate have its turn.
 */
#include "platform/adsdk/AdResolver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

namespace heist {

namespace {

/// Addresses gathered from the wrappers on the way to the inline ad.
struct Chain {
    // Impressions and errors count whichever creative is shown. Clicks and events are kept apart
    // by creative kind, because the kind shown is known only once the inline ad has been tried,
    // and only that kind's lists are then merged.
    std::vector<std::string> impressions, errors;
    std::vector<std::string> linearClicks, nonLinearClicks, companionClicks;
    std::vector<VastTracking> linearEvents, nonLinearEvents, companionEvents;
    std::vector<std::string> seen;  // documents followed (as written, resolved): loop check
};

// The result is the base for relative references in the document as well as its name in notes, so
// a file path is first turned into a file address.
std::string uriOf(const CheckedAddress& a) {
    return a.kind == AddressKind::File ? fileAddress(a.address) : a.address;
}

// The base must be the document that named the addresses, so they are resolved before the walk
// moves on to the next document. Appending keeps the order from outermost wrapper to inline ad.
void appendResolved(std::vector<std::string>& to, const std::vector<std::string>& from,
                    const std::string& base) {
    for (const auto& a : from) to.push_back(resolveReference(base, a));
}

void appendResolved(std::vector<VastTracking>& to, const std::vector<VastTracking>& from,
                    const std::string& base) {
    for (VastTracking t : from) {
        t.address = resolveReference(base, t.address);
        to.push_back(std::move(t));
    }
}

std::string kbps(int rate) {
    return rate > 0 ? std::to_string(rate) + " kbps" : "bit rate unknown";
}

// Both sides must be positive: 640 by 0 also reads as unknown.
std::string sizeText(int w, int h) {
    return w > 0 && h > 0 ? std::to_string(w) + "x" + std::to_string(h) : "size unknown";
}

// Pads to 16 hex digits, so names made from it have at least that length; with the terminator that
// fits easily in the 32-byte buffer.
std::string hexHash(const std::string& bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016zx", std::hash<std::string>{}(bytes));
    return buf;
}

// State of a single resolveAd() call. It holds only references, so the request, policy, fetcher
// and outcome must outlive it.
class Resolver {
public:
    Resolver(const AdRequest& r, const AddressPolicy& p, AdFetcher& f, ResolveOutcome& out)
        : req_(r), policy_(p), fetcher_(f), out_(out) {}

    bool follow(const CheckedAddress& where, const std::string& asWritten, int depth, Chain chain,
                bool wrappersAllowed, AdError& err);

private:
    bool tryInline(const VastAd& ad, const std::string& base, const std::string& version,
                   const Chain& chain, AdError& err, DocumentNote& note);
    bool tryFullScreen(const VastAd& ad, const std::string& base, const Chain& chain, AdError& err,
                       DocumentNote& note);
    bool tryPicture(const VastAd& ad, const std::string& base, const Chain& chain, AdError& err,
                    DocumentNote& note);
    /// Fetches a media address; false with err set (vast code 401 or 402).
    bool fetchMedia(const std::string& address, const std::string& base, std::string& bytes,
                    std::string& resolved, AdError& err);
    // An empty list is dropped, so an ad that failed without naming error addresses leaves no
    // report. The list is taken by value because some callers move theirs in while others still
    // need it.
    void report(std::vector<std::string> addresses, int vastCode) {
        if (!addresses.empty()) out_.errorReports.push_back({std::move(addresses), vastCode});
    }

    const AdRequest& req_;
    const AddressPolicy& policy_;
    AdFetcher& fetcher_;
    ResolveOutcome& out_;
};

AdError makeError(AdErrorCode code, int vast, std::string message) {
    AdError e;
    e.code = code;
    e.vastCode = vast;
    e.message = std::move(message);
    return e;
}

// Returns true once an ad below this document is ready in out_.ad; otherwise err holds the reason.
// Every failing path has already queued its error report by the time it returns, so a caller must
// not report the same failure again. The chain is a copy that this level may extend freely.
bool Resolver::follow(const CheckedAddress& where, const std::string& asWritten, int depth,
                      Chain chain, bool wrappersAllowed, AdError& err) {
    const bool wrapped = depth > 0;
    // The server's own document has depth 0. With a limit of 5, depths 0 to 5 are read, so five
    // wrappers may precede the inline document; depth 6 stops here before anything is fetched.
    if (depth > req_.limits.maxWrapperDepth) {
        err = makeError(AdErrorCode::WrapperLimit, 302,
                        "more than " + std::to_string(req_.limits.maxWrapperDepth) +
                            " wrappers before an inline ad");
        report(chain.errors, 302);
        return false;
    }
    // The comparison uses the address before its macros are expanded, so a macro that gives a new
    // value each time cannot hide a loop. Only this branch's ancestors are in the list; two
    // sibling wrappers may lead to the same document.
    if (std::find(chain.seen.begin(), chain.seen.end(), asWritten) != chain.seen.end()) {
        err = makeError(AdErrorCode::WrapperLimit, 302,
                        "the wrapper chain comes back to " + asWritten);
        report(chain.errors, 302);
        return false;
    }
    chain.seen.push_back(asWritten);
    const std::string docUri = uriOf(where);
    // Recorded before the fetch and not removed if this branch fails, so documents of abandoned
    // branches stay in the list as well.
    out_.ad.chain.push_back(docUri);
    DocumentNote note;
    note.address = docUri;

    FetchResult got =
        fetcher_.get(where, req_.limits.documentTimeout, req_.limits.maxDocumentBytes);
    // A successful answer of nothing but white space, or with HTTP status 204, means there is no
    // ad to give; it must not reach the parser, which would have to treat it as a malformed
    // document.
    bool empty = got.ok() && (got.body.find_first_not_of(" \t\r\n") == std::string::npos ||
                              got.httpStatus == 204);
    // A missing file counts as no fill, not as a network error.
    bool missingFile =
        where.kind == AddressKind::File && got.status == FetchResult::Status::NotFound;
    if (!got.ok() || empty) {
        if (empty || missingFile) {
            err = makeError(AdErrorCode::NoFill, 303,
                            wrapped ? "no ad after the wrapper(s): " + docUri + " is empty"
                                    : "the ad server answered with no ad");
        } else if (got.status == FetchResult::Status::Timeout) {
            // Code 301 concerns a document reached through a wrapper. The first document has no
            // wrapper to blame, so its code stays 0.
            err = makeError(AdErrorCode::Timeout, wrapped ? 301 : 0, got.message);
        } else if (got.status == FetchResult::Status::Cancelled) {
            err = makeError(AdErrorCode::Internal, 0, "the request was cancelled");
        } else if (got.status == FetchResult::Status::TooLarge) {
            err = makeError(AdErrorCode::InvalidResponse, wrapped ? 301 : 0, got.message);
        } else {
            err = makeError(AdErrorCode::NetworkError, wrapped ? 301 : 0, got.message);
        }
        note.summary = err.describe();
        out_.documents.push_back(std::move(note));
        // Code 0 says the failure has no VAST code of its own, as with a cancelled request;
        // wrappers that want a report are then given 900, the undefined error.
        report(chain.errors, err.vastCode ? err.vastCode : 900);
        return false;
    }
    VastParseResult parsed = parseVast(got.body);
    if (!parsed.ok) {
        err = makeError(AdErrorCode::InvalidResponse, parsed.vastCode,
                        docUri + ": " + parsed.message);
        note.summary = "fault: " + parsed.message;
        out_.documents.push_back(std::move(note));
        report(chain.errors, parsed.vastCode);
        return false;
    }
    // The candidate pointers below point into this document, so parsed has to stay alive and
    // unchanged until the loop, including its recursion, is done.
    const VastDocument& doc = parsed.document;
    note.summary = "VAST " + doc.version + ", " + std::to_string(doc.ads.size()) +
                   (doc.ads.size() == 1 ? " ad" : " ads");
    if (doc.ads.empty()) {
        err =
            makeError(AdErrorCode::NoFill, 303,
                      wrapped ? "no ad after the wrapper(s)" : "the ad server answered with no ad");
        out_.documents.push_back(std::move(note));
        // An answer without ads can still name error addresses at document level. They are
        // relative to this document and join those of the wrappers that led here.
        std::vector<std::string> to = chain.errors;
        appendResolved(to, doc.errors, docUri);
        report(std::move(to), 303);
        return false;
    }
    // A single-ad placement plays the first ad of a pod; stand-alone ads are the fallbacks.
    std::vector<const VastAd*> candidates;
    // The pod ad with the lowest positive sequence goes first, then the ads without a sequence in
    // document order; other pod members are not tried. With sequences 2, 0, 1, 0 the candidates
    // are the third, second and fourth ads. If no ad has a positive sequence, all are candidates.
    const VastAd* firstOfPod = nullptr;
    for (const VastAd& a : doc.ads)
        if (a.sequence > 0 && (!firstOfPod || a.sequence < firstOfPod->sequence)) firstOfPod = &a;
    if (firstOfPod) candidates.push_back(firstOfPod);
    for (const VastAd& a : doc.ads)
        if (!firstOfPod || a.sequence == 0) candidates.push_back(&a);

    // An index is kept instead of a reference, because following a wrapper appends to
    // out_.documents and may move its elements.
    std::size_t noteIndex = out_.documents.size();
    out_.documents.push_back(std::move(note));
    bool haveError = false;
    AdError first;
    for (const VastAd* ad : candidates) {
        AdError e;
        std::string label = "ad '" + ad->id + "' (line " + std::to_string(ad->line) + ")";
        if (ad->wrapper) {
            // Kept unexpanded for the notes and the loop check; macros are filled in only for the
            // address that is fetched.
            std::string target = resolveReference(docUri, ad->adTagUri);
            out_.documents[noteIndex].lines.push_back(label + ": wrapper of " +
                                                      (target.empty() ? "nothing" : target));
            // A fresh copy for each wrapper, so that if it fails, the next candidate starts again
            // from the addresses of the documents above and not from this wrapper's.
            Chain next = chain;
            appendResolved(next.impressions, ad->impressions, docUri);
            appendResolved(next.errors, ad->errors, docUri);
            for (const VastCreative& c : ad->creatives) {
                appendResolved(next.linearEvents, c.linear.tracking, docUri);
                appendResolved(next.linearClicks, c.linear.clickTracking, docUri);
                appendResolved(next.nonLinearEvents, c.nonLinearTracking, docUri);
                for (const VastNonLinear& n : c.nonLinears)
                    appendResolved(next.nonLinearClicks, n.clickTracking, docUri);
                for (const VastCompanion& co : c.companions) {
                    appendResolved(next.companionEvents, co.tracking, docUri);
                    appendResolved(next.companionClicks, co.clickTracking, docUri);
                }
            }
            // Checked after the merge above so that this wrapper's own error addresses are among
            // those told of the refusal. The flag comes from the wrapper before it; the first
            // document is always allowed wrappers.
            if (!wrappersAllowed) {
                e = makeError(AdErrorCode::WrapperLimit, 300,
                              "a wrapper where the one before it allows no further wrappers");
                report(next.errors, 300);
            } else if (ad->adTagUri.empty()) {
                e = makeError(AdErrorCode::InvalidResponse, 300, "a wrapper without VASTAdTagURI");
                report(next.errors, 300);
            } else {
                // Macros are expanded before the policy check, since a macro value can change the
                // address and the policy has to judge exactly what will be fetched.
                std::string expanded = expandMacros(target, req_.macros);
                CheckedAddress checked = policy_.check(expanded);
                if (!checked.ok()) {
                    out_.refusals.push_back(expanded + ": " + checked.why);
                    e = makeError(
                        AdErrorCode::InvalidResponse, 300,
                        "wrapper address refused: " + expanded + " (" + checked.why + ")");
                    report(next.errors, 300);
                } else if (follow(checked, target, depth + 1, next, ad->followAdditionalWrappers,
                                  e)) {
                    return true;
                }
            }
        } else {
            out_.documents[noteIndex].lines.push_back(
                label + ": inline, AdSystem '" + ad->adSystem + "', title '" + ad->adTitle + "'");
            // Passing a reference to the note works here because tryInline() adds lines to it but
            // no documents, so the vector does not move meanwhile.
            if (tryInline(*ad, docUri, doc.version, chain, e, out_.documents[noteIndex]))
                return true;
        }
        out_.documents[noteIndex].lines.push_back("  fault: " + e.describe());
        // Candidates are in order of preference, so the first one's error stands for the whole
        // document; later ones remain visible in the note lines.
        if (!haveError) {
            first = e;
            haveError = true;
        }
    }
    err = first;
    return false;
}

// Overwrites the ad's description and tracking on each attempt, so nothing of an earlier inline ad
// that failed is left in them. Impressions and errors are merged here; events and clicks wait
// until the creative kind is settled.
bool Resolver::tryInline(const VastAd& ad, const std::string& base, const std::string& version,
                         const Chain& chain, AdError& err, DocumentNote& note) {
    ResolvedAd& r = out_.ad;
    r.version = version;
    r.adId = ad.id;
    r.adSystem = ad.adSystem;
    r.adTitle = ad.adTitle;
    r.tracking = {};
    r.tracking.impressions = chain.impressions;
    appendResolved(r.tracking.impressions, ad.impressions, base);
    r.tracking.errors = chain.errors;
    appendResolved(r.tracking.errors, ad.errors, base);
    // The whole content is listed before any choice is made, so the note is complete even when the
    // ad turns out to be unusable.
    for (const VastCreative& c : ad.creatives) {
        if (c.linear.present) {
            std::string line = "  linear, " + (c.linear.duration >= 0 ? vastClock(c.linear.duration)
                                                                      : std::string("no duration"));
            if (!c.linear.skipOffset.empty()) line += ", skippable after " + c.linear.skipOffset;
            note.lines.push_back(line);
            for (const VastMediaFile& m : c.linear.mediaFiles)
                note.lines.push_back("    media " + (m.type.empty() ? "(no type)" : m.type) + " " +
                                     sizeText(m.width, m.height) + " " + kbps(m.bitrate) + " " +
                                     resolveReference(base, m.address));
            std::string events;
            for (const VastTracking& t : c.linear.tracking) events += " " + t.event;
            if (!events.empty()) note.lines.push_back("    tracking:" + events);
        }
        for (const VastNonLinear& n : c.nonLinears)
            note.lines.push_back("  non-linear " + sizeText(n.width, n.height) + ", " +
                                 std::to_string(n.resources.size()) + " resource(s)");
        for (const VastCompanion& co : c.companions)
            note.lines.push_back("  companion " + sizeText(co.width, co.height) + ", " +
                                 std::to_string(co.resources.size()) + " resource(s)");
    }
    bool ok = isFullScreen(req_.format) ? tryFullScreen(ad, base, chain, err, note)
                                        : tryPicture(ad, base, chain, err, note);
    // The merged list already holds the wrappers' and the ad's own error addresses, so one report
    // covers them all. The media methods only set err and leave the reporting to this line.
    if (!ok) report(r.tracking.errors, err.vastCode);
    return ok;
}

// The resolved address is filled in even on failure. The policy is checked on it before the
// fetcher is called, and a refusal is also listed in the outcome. A timeout gives 402; other
// failures give 401.
bool Resolver::fetchMedia(const std::string& address, const std::string& base, std::string& bytes,
                          std::string& resolved, AdError& err) {
    resolved = resolveReference(base, address);
    CheckedAddress checked = policy_.check(resolved);
    if (!checked.ok()) {
        out_.refusals.push_back(resolved + ": " + checked.why);
        err = makeError(AdErrorCode::MediaUnplayable, 401,
                        "media address refused: " + resolved + " (" + checked.why + ")");
        return false;
    }
    FetchResult got = fetcher_.get(checked, req_.limits.mediaTimeout, req_.limits.maxMediaBytes);
    if (!got.ok()) {
        bool late = got.status == FetchResult::Status::Timeout;
        err = makeError(late ? AdErrorCode::Timeout : AdErrorCode::MediaUnplayable,
                        late ? 402 : 401, got.message);
        return false;
    }
    bytes = std::move(got.body);
    return true;
}

// Uses the first linear creative only and tries its media files in ranked order until one is
// fetched and decoded. Nothing is written to out_.ad before that, so a failed file leaves no
// partial creative behind.
bool Resolver::tryFullScreen(const VastAd& ad, const std::string& base, const Chain& chain,
                             AdError& err, DocumentNote& note) {
    const VastCreative* linear = nullptr;
    for (const VastCreative& c : ad.creatives)
        if (c.linear.present) {
            linear = &c;
            break;
        }
    if (!linear) {
        // A full-screen placement can show a picture of a non-linear or companion creative.
        if (tryPicture(ad, base, chain, err, note)) return true;
        // Replaces whatever error the picture attempt set, since for this placement the lack of a
        // linear creative is the main reason; the picture faults are still in the note.
        err = makeError(AdErrorCode::MediaUnplayable, 201,
                        "the ad has no linear creative for a full-screen placement");
        return false;
    }
    const VastLinear& lin = linear->linear;
    MediaRanking ranking =
        rankMediaFiles(lin.mediaFiles, req_.screenWidth, req_.screenHeight, req_.limits.maxBitrate);
    // Indexes count from 0 and notes from 1, so media 1 is the first file in the document.
    for (const auto& [i, why] : ranking.rejected)
        note.lines.push_back("    not playable: media " + std::to_string(i + 1) + ": " + why);
    if (ranking.order.empty()) {
        err = makeError(
            AdErrorCode::MediaUnplayable, 403,
            "no media file the client can play among " + std::to_string(lin.mediaFiles.size()));
        return false;
    }
    bool haveError = false;
    for (int index : ranking.order) {
        const VastMediaFile& m = lin.mediaFiles[static_cast<std::size_t>(index)];
        std::string bytes, resolved;
        AdError e;
        if (!fetchMedia(m.address, base, bytes, resolved, e)) {
            note.lines.push_back("    media " + std::to_string(index + 1) + ": " + e.describe());
            // The first failure is from the best-ranked file, so later fetch errors do not replace
            // it.
            if (!haveError) err = e;
            haveError = true;
            continue;
        }
        LoadedCreative c;
        c.source = "linear";
        c.address = resolved;
        c.type = m.type;
        c.width = m.width;
        c.height = m.height;
        c.bitrate = m.bitrate;
        // The declared type decides the decoder: images go to decodeImage() and the rest to
        // probeVideo().
        c.kind = mediaKindOf(m.type);
        std::string why;
        bool decoded = false;
        if (c.kind == MediaKind::Image) {
            decoded = decodeImage(bytes, c.image, why);
            // A still picture has no length of its own, so the creative's declared duration
            // applies, or 5 seconds when there is none.
            c.duration = lin.duration > 0 ? lin.duration : 5.0;
        } else {
            decoded = probeVideo(bytes, req_.decodeSound, c.video, why);
            // The length found in the video wins over the declared one: 14.8 seconds measured
            // against 15 declared gives 14.8. If neither is positive, a decoded video is given 5
            // seconds.
            c.duration = c.video.duration > 0 ? c.video.duration : lin.duration;
            if (decoded && c.duration <= 0) c.duration = 5.0;
        }
        if (!decoded) {
            e = makeError(AdErrorCode::MediaUnplayable, 405, resolved + ": " + why);
            note.lines.push_back("    media " + std::to_string(index + 1) + ": " + e.describe());
            // A file that arrived but would not decode says more than a failed fetch, so the first
            // 405 replaces an earlier fetch error and is then kept. Failures of 402, 405 and 401
            // in turn end as 405.
            if (!haveError || err.vastCode != 405) err = e;
            haveError = true;
            continue;
        }
        // The file is named after the media bytes, so the same video met again finds its sound
        // already written. This has to come before bytes is moved away below. Trouble with the
        // folder or the file does not fail the ad; soundFile just stays empty.
        if (c.kind == MediaKind::Video && c.video.hasSound && !req_.soundDir.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(req_.soundDir, ec);
            std::string path = req_.soundDir + "/" + hexHash(bytes) + ".wav";
            if (std::filesystem::exists(path, ec) || writeWavFile(path, c.video.sound))
                c.soundFile = path;
        }
        // Done only after the WAV is written. Clearing alone would keep the capacity, and decoded
        // sound is large; shrink_to_fit asks for the memory back.
        c.video.sound.samples.clear();
        c.video.sound.samples.shrink_to_fit();
        // A VAST offset may be a percentage of the running time, so the duration must be final by
        // now.
        c.skipOffset = resolveVastOffset(lin.skipOffset, c.duration);
        // An empty click address stays empty; resolved against the base, it could turn into the
        // address of the document itself.
        c.clickThrough = lin.clickThrough.empty() ? "" : resolveReference(base, lin.clickThrough);
        c.bytes = std::make_shared<const std::string>(std::move(bytes));
        note.lines.push_back("  chosen: media " + std::to_string(index + 1) + " " + m.type + " " +
                             sizeText(m.width, m.height) + " " + kbps(m.bitrate) + " " + resolved);
        ResolvedAd& r = out_.ad;
        r.creative = std::move(c);
        // Wrapper events come first, then the inline creative's. Only linear tracking is merged,
        // as a linear creative is what will be shown.
        r.tracking.events = chain.linearEvents;
        appendResolved(r.tracking.events, lin.tracking, base);
        r.tracking.clickTracking = chain.linearClicks;
        appendResolved(r.tracking.clickTracking, lin.clickTracking, base);
        return true;
    }
    return false;
}

// Collects the static image resources of all non-linear and companion creatives, sorts them by how
// near their area is to the slot's, and takes the first that can be fetched and decoded. It also
// serves full-screen ads that have no linear creative.
bool Resolver::tryPicture(const VastAd& ad, const std::string& base, const Chain& chain,
                          AdError& err, DocumentNote& note) {
    // One picture that could be shown. The two pointers lead into the parsed ad, which outlives
    // the options, so the tracking lists are copied only for the winner.
    struct Option {
        std::string address, source, clickThrough;
        int width = 0, height = 0;
        double duration = -1;
        const std::vector<std::string>* clicks = nullptr;
        const std::vector<VastTracking>* tracking = nullptr;
        double miss = 0;
    };
    std::vector<Option> options;
    bool hasLinear = false, sawResource = false;
    for (const VastCreative& c : ad.creatives) {
        hasLinear = hasLinear || c.linear.present;
        for (const VastNonLinear& n : c.nonLinears)
            for (const VastResource& res : n.resources) {
                sawResource = true;
                if (res.kind != VastResource::Kind::Static ||
                    mediaKindOf(res.creativeType) != MediaKind::Image)
                    continue;
                options.push_back({res.content, "nonlinear", n.clickThrough, n.width, n.height,
                                   n.minSuggestedDuration, &n.clickTracking, &c.nonLinearTracking});
            }
        for (const VastCompanion& co : c.companions)
            for (const VastResource& res : co.resources) {
                sawResource = true;
                if (res.kind != VastResource::Kind::Static ||
                    mediaKindOf(res.creativeType) != MediaKind::Image)
                    continue;
                options.push_back({res.content, "companion", co.clickThrough, co.width, co.height,
                                   -1, &co.clickTracking, &co.tracking});
            }
    }
    // A banner offered a linear creative and no usable picture gets 201; other cases get 503,
    // where sawResource only decides the wording of the message.
    if (options.empty()) {
        if (hasLinear && !isFullScreen(req_.format))
            err = makeError(AdErrorCode::MediaUnplayable, 201,
                            "the ad has only a linear creative, which a banner cannot show");
        else
            err = makeError(AdErrorCode::MediaUnplayable, 503,
                            sawResource ? "no picture resource the client can show (only "
                                          "interactive or unknown kinds)"
                                        : "the ad has no picture to show");
        return false;
    }
    // The floor of 1 keeps a slot with a zero side from causing a division by zero.
    const double slot = std::max(1.0, static_cast<double>(req_.slotWidth) * req_.slotHeight);
    // The logarithm makes half and double the area equally bad. For a 320x50 slot (16000 pixels),
    // 320x100 and 160x50 both miss by about 0.69, while 320x50 misses by 0. Only the area counts,
    // not the shape; pictures of unknown size go last.
    for (Option& o : options)
        o.miss =
            (o.width > 0 && o.height > 0) ? std::abs(std::log(o.width * o.height / slot)) : 1e9;
    // A stable sort keeps document order among equal misses, which puts a creative's non-linear
    // pictures ahead of its companions.
    std::stable_sort(options.begin(), options.end(),
                     [](const Option& a, const Option& b) { return a.miss < b.miss; });
    bool haveError = false;
    for (const Option& o : options) {
        std::string bytes, resolved;
        AdError e;
        if (fetchMedia(o.address, base, bytes, resolved, e)) {
            LoadedCreative c;
            std::string why;
            if (decodeImage(bytes, c.image, why)) {
                c.kind = MediaKind::Image;
                c.source = o.source;
                c.address = resolved;
                c.width = o.width;
                c.height = o.height;
                c.duration = o.duration > 0 ? o.duration : 5.0;
                c.clickThrough =
                    o.clickThrough.empty() ? "" : resolveReference(base, o.clickThrough);
                c.bytes = std::make_shared<const std::string>(std::move(bytes));
                note.lines.push_back("  chosen: " + o.source + " picture " +
                                     sizeText(o.width, o.height) + " " + resolved);
                ResolvedAd& r = out_.ad;
                r.creative = std::move(c);
                bool nonLinear = o.source == "nonlinear";
                // Only the wrappers' tracking for the kind shown is used; events meant for a
                // companion would be wrong for a non-linear picture and the other way round.
                r.tracking.events = nonLinear ? chain.nonLinearEvents : chain.companionEvents;
                appendResolved(r.tracking.events, *o.tracking, base);
                r.tracking.clickTracking =
                    nonLinear ? chain.nonLinearClicks : chain.companionClicks;
                appendResolved(r.tracking.clickTracking, *o.clicks, base);
                return true;
            }
            e = makeError(AdErrorCode::MediaUnplayable, o.source == "nonlinear" ? 502 : 603,
                          resolved + ": " + why);
        } else if (e.vastCode == 401) {
            // fetchMedia() answers with codes for linear media, so a failed fetch is recoded here
            // to 502 for a non-linear or 603 for a companion. A timeout keeps its 402.
            e.vastCode = o.source == "nonlinear" ? 502 : 603;
        }
        note.lines.push_back("    " + o.source + " picture: " + e.describe());
        // The first error belongs to the picture that fits the slot best, so it is the one
        // returned.
        if (!haveError) err = e;
        haveError = true;
    }
    return false;
}

}  // namespace

ResolveOutcome resolveAd(const AdRequest& request, const AddressPolicy& policy,
                         AdFetcher& fetcher) {
    auto t0 = std::chrono::steady_clock::now();
    // Declared outside the try block so that the notes, refusals and reports gathered before an
    // exception still reach the caller.
    ResolveOutcome out;
    AdError err;
    try {
        Resolver r(request, policy, fetcher, out);
        std::string first = uriOf(request.server);
        // A refused server address stops the expression before follow() is called, so nothing is
        // fetched for it; the error is then set below.
        out.ok = request.server.ok() && r.follow(request.server, first, 0, Chain{}, true, err);
        if (!request.server.ok())
            err = makeError(AdErrorCode::InvalidRequest, 0,
                            "ad-server address refused: " + request.server.address + " (" +
                                request.server.why + ")");
    } catch (const std::exception& e) {
        out.ok = false;
        err = makeError(AdErrorCode::Internal, 900, e.what());
    }
    out.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // An exception can come after the creative was stored, for instance while its tracking is
    // copied, so a failed outcome has its creative cleared here.
    if (!out.ok) {
        out.error = err;
        out.ad.creative = {};
    }
    return out;
}

}  // namespace heist
