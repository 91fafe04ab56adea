// The ad client against a loopback VAST server: fill, no fill, a server too slow to answer,
// documents it cannot read, wrapper chains (one that loops, one too deep), creatives that do
// not decode, refused addresses, what a request carries, and that nothing is asked for before
// initialisation and consent or while offline.
#include <gtest/gtest.h>

#include "platform/adsdk/AdTracker.h"
#include "tests/adsdk/AdTestSupport.h"

using namespace heist;
using heist::test::AdHarness;
using heist::test::inlineVast;
using heist::test::wrapperVast;

namespace {

// The answer to one load. A fill sets only `loaded` and a failure sets `failed` together with
// `error`. If no answer comes in time both flags stay false, so a caller that asserts either one
// stops there.
struct Loaded {
    bool loaded = false, failed = false;
    AdError error;
};

/// Loads `ad` and waits for its answer.
Loaded load(AdHarness& h, Ad& ad) {
    // The handlers below write into this local through a reference, so they may live only as long
    // as this call does.
    Loaded out;
    ad.events.loaded = [&out] { out.loaded = true; };
    ad.events.failedToLoad = [&out](const AdError& e) {
        out.failed = true;
        out.error = e;
    };
    ad.load();
    // This is EXPECT because gtest's ASSERT macros need a function that returns void. A wait that
    // runs out is recorded here, and the caller then sees neither flag set.
    EXPECT_TRUE(h.until([&] { return out.loaded || out.failed; }));
    h.sdk->waitForWorkers();  // error reports and tracking sent by then
    // Takes the handlers off again, since a later event would write into a local that is gone. It
    // also wipes handlers set by a caller, so a test that wants its own must set them after this
    // call.
    ad.events = {};
    return out;
}

std::string queryOf(const test::LoopbackAdServer::Request& r, const std::string& key) {
    auto it = r.query.find(key);
    return it == r.query.end() ? "<none>" : it->second;
}

TEST(AdClient, FillCarriesTheRequestConfigurationAndTheCreative) {
    AdHarness h;
    h.server.serve("/vast", inlineVast(h.server.url("/media/trailer.webm")));
    // The address already has a query, so the client's parameters have to join it. The checks
    // below find both the bare path and each parameter by key.
    auto client = h.client("AdMob", h.server.url("/vast?[CACHEBUSTING]=x"));
    client->setChildDirected(true);
    auto ad = client->createAd(AdFormat::Interstitial, "ca-app-pub-1/2");
    Loaded r = load(h, *ad);
    ASSERT_TRUE(r.loaded) << r.error.describe();
    EXPECT_TRUE(ad->isLoaded());
    const ResolvedAd& c = *ad->content();
    EXPECT_EQ(c.adTitle, "Test ad");
    EXPECT_EQ(c.creative.kind, MediaKind::Video);
    EXPECT_NEAR(c.creative.duration, 8.0, 0.1);
    auto reqs = h.server.requests();
    // Stops the test before the index below could reach into an empty list.
    ASSERT_GE(reqs.size(), 1u);
    // The document comes first in the list, because the media address is known only once the
    // document has been read.
    const auto& q = reqs[0];
    EXPECT_EQ(q.path, "/vast");
    EXPECT_EQ(queryOf(q, "unit"), "ca-app-pub-1/2");
    EXPECT_EQ(queryOf(q, "placement"), "interstitial");
    EXPECT_EQ(queryOf(q, "child_directed"), "1");
    EXPECT_EQ(queryOf(q, "consent"), "1");
    EXPECT_EQ(queryOf(q, "sw"), std::to_string(h.engine.screen().width));
    // Only the length is compared, as the value itself is not fixed by the test.
    EXPECT_EQ(queryOf(q, "cb").size(), 8u);
    EXPECT_EQ(q.query.count("x"), 0u) << "the address's own macro was expanded";
    EXPECT_EQ(client->stats(AdFormat::Interstitial).fills, 1);
    // Zero is accepted, because a loopback answer can come back within one millisecond.
    EXPECT_GE(client->stats(AdFormat::Interstitial).lastLatencyMs, 0);

    // The flag follows the request configuration: the next request says 0.
    client->setChildDirected(false);
    // Loads the same ad object a second time, though it already holds a fill. If no new request
    // went out, the flag read below would still be "1" and the test would fail.
    load(h, *ad);
    // Media requests are in the same list, so the loop filters by path and keeps the last match,
    // which belongs to the second load.
    std::string flag;
    for (const auto& req : h.server.requests())
        if (req.path == "/vast") flag = queryOf(req, "child_directed");
    EXPECT_EQ(flag, "0");
}

// One client and one server go through a table of bad answers. Each round replaces what /vast
// serves, loads a new ad, and compares the SDK's own code, the VAST code and the number of error
// reports sent.
TEST(AdClient, FailuresComeBackWithCodesAndAreReportedToErrorAddresses) {
    AdHarness h;
    // The macro stays in the document as text. The client puts the VAST code in its place when it
    // reports, so the empty answer asks for /err?code=303.
    const std::string errUrl = h.server.url("/err?code=[ERRORCODE]");
    struct Case {
        const char* name;
        std::string body;
        int status;
        AdErrorCode code;
        // Zero stands for a failure with no VAST code, as when the HTTP status is 500 or 404 and
        // no document is read.
        int vastCode;
        int errorHits;  // requests of /err
    };
    // A report needs an address to go to. The 204, blank and malformed rows expect a VAST code but
    // no hit on /err, because their bodies name no error address. The row with no playable type
    // names none either, while the two other media rows do.
    const Case cases[] = {
        {"empty answer with a root error",
         "<VAST version=\"4.2\"><Error><![CDATA[" + errUrl + "]]></Error></VAST>", 200,
         AdErrorCode::NoFill, 303, 1},
        {"204", "", 204, AdErrorCode::NoFill, 303, 0},
        {"blank body", " \n", 200, AdErrorCode::NoFill, 303, 0},
        {"malformed", "<VAST version=\"3.0\"><Ad><InLine>", 200, AdErrorCode::InvalidResponse, 100,
         0},
        {"not VAST", "<html><body>hello</body></html>", 200, AdErrorCode::InvalidResponse, 101, 0},
        {"old version", "<VAST version=\"1.0\"/>", 200, AdErrorCode::InvalidResponse, 102, 0},
        {"server error", "oops", 500, AdErrorCode::NetworkError, 0, 0},
        {"not found", "", 404, AdErrorCode::NetworkError, 0, 0},
        {"undecodable creative",
         inlineVast(h.server.url("/media/broken.webm"), "video/webm", "",
                    "<Error><![CDATA[" + errUrl + "]]></Error>"),
         200, AdErrorCode::MediaUnplayable, 405, 1},
        {"media missing",
         inlineVast(h.server.url("/media/none.webm"), "video/webm", "",
                    "<Error><![CDATA[" + errUrl + "]]></Error>"),
         200, AdErrorCode::MediaUnplayable, 401, 1},
        {"no playable type", inlineVast(h.server.url("/media/trailer.webm"), "video/x-flv"), 200,
         AdErrorCode::MediaUnplayable, 403, 0},
    };
    // Served with status 200 and a proper video type, so that only decoding can fail and the code
    // is 405. The address /media/none.webm is never served, which gives 401 instead.
    h.server.serve("/media/broken.webm", "definitely not a video", 200, 0, "video/webm");
    auto client = h.client("AdMob", h.server.url("/vast"));
    // The server counts hits over the whole test, so each case is measured as a difference. After
    // the first case the total is 1, and the 204 case then expects 1 - 1 = 0 new reports.
    int errorsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.server.serve("/vast", c.body, c.status);
        auto ad = client->createAd(AdFormat::Interstitial, "unit");
        Loaded r = load(h, *ad);
        // A failed ASSERT leaves the whole test, not just this round, so the cases after it do not
        // run.
        ASSERT_TRUE(r.failed);
        EXPECT_EQ(r.error.code, c.code) << r.error.describe();
        EXPECT_EQ(r.error.vastCode, c.vastCode);
        EXPECT_FALSE(r.error.message.empty());
        EXPECT_NE(r.error.responseInfo.find("AdMob"), std::string::npos);
        EXPECT_EQ(ad->state(), Ad::State::Failed);
        EXPECT_EQ(h.server.hits("/err") - errorsBefore, c.errorHits);
        if (c.errorHits) {
            auto last = h.server.requests();
            // Searches from the newest request backwards, because reports of earlier cases are
            // still in the list. Read from the front, the undecodable case would find the 303 of
            // the first case instead of its own 405.
            for (auto it = last.rbegin(); it != last.rend(); ++it)
                if (it->path == "/err") {
                    EXPECT_EQ(queryOf(*it, "code"), std::to_string(c.vastCode));
                    break;
                }
        }
        errorsBefore = h.server.hits("/err");
    }
    // The log is not cleared between cases, so the line left by the no-fill rows is still there
    // after the last one.
    EXPECT_TRUE(h.log.contains("AdMob interstitial failed to load: NO_FILL"));
}

TEST(AdClient, AServerSlowerThanTheTimeOutFailsWithoutHoldingUpFrames) {
    AdSdkOptions o;
    // The server holds its answer for 5 s against this limit of 0.3 s, so a fill cannot win the
    // race. The limits go in through the harness's constructor, before any client exists.
    o.limits.documentTimeout = 0.3;
    AdHarness h(o);
    h.server.serve("/slow", inlineVast(h.server.url("/media/trailer.webm")), 200, 5.0);
    auto client = h.client("AppLovin", h.server.url("/slow"));
    auto ad = client->createAd(AdFormat::Rewarded, "0123456789abcdef");
    bool failed = false;
    AdError error;
    ad->events.failedToLoad = [&](const AdError& e) {
        failed = true;
        error = e;
    };
    ad->load();
    // Frames go on while the request waits on its worker.
    h.step(10);
    // Had load() or one of these steps waited for the server, the failure would be in by now and
    // the ad would no longer be loading.
    EXPECT_FALSE(failed);
    EXPECT_TRUE(ad->isLoading());
    ASSERT_TRUE(h.until([&] { return failed; }));
    EXPECT_EQ(error.code, AdErrorCode::Timeout);
}

// The first part follows /w1 to /w2 to /inline and checks what the resolved ad collects on the
// way. The second part points the same client at two chains that can never reach an ad and checks
// that they end with the same error, after a bounded number of requests.
TEST(AdClient, WrapperChainsMergeTheirTrackingAndStopAtLoopsAndTheDepthLimit) {
    AdHarness h;
    // Builds one tracking element. CDATA keeps characters in the address from being read as
    // markup.
    auto t = [&](const std::string& event, const std::string& path) {
        return "<Tracking event=\"" + event + "\"><![CDATA[" + h.server.url(path) +
               "]]></Tracking>";
    };
    auto imp = [&](const std::string& path) {
        return "<Impression><![CDATA[" + h.server.url(path) + "]]></Impression>";
    };
    // The run of three brackets is intended: the first closes the macro and the other two, with
    // the angle bracket, close the CDATA section.
    auto err = [&](const std::string& path) {
        return "<Error><![CDATA[" + h.server.url(path) + "?c=[ERRORCODE]]]></Error>";
    };
    // A wrapper has no media of its own, so its linear creative holds nothing but tracking events
    // to be merged into the final ad.
    auto trackingOf = [&](const std::string& start) {
        return "<Creatives><Creative><Linear><TrackingEvents>" + t("start", start) +
               "</TrackingEvents></Linear></Creative></Creatives>";
    };
    h.server.serve("/w1",
                   wrapperVast(h.server.url("/w2"), imp("/imp/w1") + trackingOf("/start/w1")));
    // A relative address in a wrapper resolves against the wrapper's own address.
    h.server.serve("/w2", wrapperVast("inline", imp("/imp/w2")));
    h.server.serve("/inline", inlineVast(h.server.url("/media/trailer.webm"), "video/webm",
                                         t("start", "/start/in"), imp("/imp/in")));
    auto client = h.client("AdMob", h.server.url("/w1"));
    auto ad = client->createAd(AdFormat::Interstitial, "unit");
    Loaded r = load(h, *ad);
    ASSERT_TRUE(r.loaded) << r.error.describe();
    const ResolvedAd& c = *ad->content();
    // Two wrappers and the inline document.
    EXPECT_EQ(c.chain.size(), 3u);
    // The order is part of the check: the outermost wrapper comes first and the inline ad last.
    EXPECT_EQ(c.tracking.impressions,
              (std::vector<std::string>{h.server.url("/imp/w1"), h.server.url("/imp/w2"),
                                        h.server.url("/imp/in")}));
    // Only /w1 and /inline name a start event, /w2 having just an impression. The size is asserted
    // because the next line indexes the list.
    ASSERT_EQ(c.tracking.events.size(), 2u);
    EXPECT_EQ(c.tracking.events[0].address, h.server.url("/start/w1"));

    // A chain that comes back to itself, and one longer than the limit.
    h.server.serve("/loopA", wrapperVast(h.server.url("/loopB"), err("/err/a")));
    h.server.serve("/loopB", wrapperVast(h.server.url("/loopA"), err("/err/b")));
    // Serves /deep0 to /deep7, each pointing at the next. The last one points at /deep8, which is
    // not served, so the depth limit has to end the chain before a missing document could.
    for (int i = 0; i < 8; ++i)
        h.server.serve(
            "/deep" + std::to_string(i),
            wrapperVast(h.server.url("/deep" + std::to_string(i + 1)), err("/err/deep")));
    for (const char* start : {"/loopA", "/deep0"}) {
        SCOPED_TRACE(start);
        // The client is kept and only its address changes; an ad created afterwards loads from the
        // new one.
        client->setServerAddress(h.server.url(start));
        auto w = client->createAd(AdFormat::Interstitial, "unit");
        Loaded f = load(h, *w);
        ASSERT_TRUE(f.failed);
        EXPECT_EQ(f.error.code, AdErrorCode::WrapperLimit) << f.error.describe();
        EXPECT_EQ(f.error.vastCode, 302);
    }
    // The first request carries the client's query; the loop shows once the wrapper comes back.
    EXPECT_EQ(h.server.hits("/loopB"), 1) << "the loop is noticed before it goes round again";
    // Both wrappers of the loop hear of the failure, and each of them only once.
    EXPECT_EQ(h.server.hits("/err/a"), 1);
    EXPECT_EQ(h.server.hits("/err/b"), 1);
    EXPECT_EQ(h.server.hits("/deep6"), 0) << "five wrappers are followed, not more";
    EXPECT_EQ(h.server.hits("/err/deep"), 1) << "one report to an address named five times";
}

// Of four media files, two are not candidates at all: an image and a streaming one. Of the two
// progressive videos the larger is tried first, does not decode, and gives way to the smaller one,
// so the ad still loads.
TEST(AdClient, TheBestPlayableMediaFileIsChosenAndABrokenOneIsPassedOver) {
    AdHarness h;
    h.server.serve("/media/broken.webm", "not a video", 200, 0, "video/webm");
    const std::string doc =
        R"(<VAST version="4.1"><Ad id="m"><InLine><AdSystem>x</AdSystem><AdTitle>m</AdTitle>
      <Creatives><Creative><Linear skipoffset="25%"><Duration>00:00:08</Duration><MediaFiles>
        <MediaFile delivery="progressive" type="image/png" width="640" height="360">)" +
        h.server.url("/media/poster.png") + R"(</MediaFile>
        <MediaFile delivery="progressive" type="video/webm" width="1280" height="720" bitrate="900">)" +
        h.server.url("/media/broken.webm") + R"(</MediaFile>
        <MediaFile delivery="progressive" type="video/webm" width="480" height="270" bitrate="90">)" +
        h.server.url("/media/trailer.webm") + R"(</MediaFile>
        <MediaFile delivery="streaming" type="video/mp4" width="1280" height="720">)" +
        h.server.url("/media/stream.m3u8") + R"(</MediaFile>
      </MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>)";
    h.server.serve("/vast", doc);
    auto client = h.client("AdMob", h.server.url("/vast"));
    auto ad = client->createAd(AdFormat::Interstitial, "unit");
    Loaded r = load(h, *ad);
    ASSERT_TRUE(r.loaded) << r.error.describe();
    EXPECT_EQ(ad->content()->creative.address, h.server.url("/media/trailer.webm"));
    EXPECT_NEAR(ad->content()->creative.skipOffset, 2.0, 0.05);  // 25% of the trailer's 8 s
    // One hit shows that the larger file really was preferred and fetched, and that it was not
    // tried again after it failed to decode.
    EXPECT_EQ(h.server.hits("/media/broken.webm"), 1);
    EXPECT_EQ(h.server.hits("/media/poster.png"), 0);
    EXPECT_EQ(h.server.hits("/media/stream.m3u8"), 0);
}

TEST(AdClient, AddressesOutsideTheRulesAreRefusedAndLogged) {
    AdHarness h;
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before any ad names it. Since it does exist, the load cannot fail for want of a file.
    std::ofstream(h.dir / "secret.txt") << "not for ads";
    const std::string outside = fileAddress((h.dir / "secret.txt").string());
    struct Case {
        const char* name;
        std::string doc;
    };
    const Case cases[] = {
        {"media file outside the catalogue", inlineVast(outside, "image/png")},
        {"media over ftp", inlineVast("ftp://127.0.0.1/a.webm")},
        {"wrapper to a data address", wrapperVast("data:text/xml,<VAST/>")},
        {"wrapper to javascript", wrapperVast("javascript:alert(1)")},
    };
    auto client = h.client("AdMob", h.server.url("/vast"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.server.serve("/vast", c.doc);
        // Without this, the refusal logged by an earlier case would satisfy the check for this
        // one.
        h.log.clear();
        auto ad = client->createAd(AdFormat::Interstitial, "unit");
        Loaded r = load(h, *ad);
        EXPECT_TRUE(r.failed);
        // A failed load alone would prove little, because an ftp address could also fail in the
        // transfer. The log line shows that the address itself was turned down.
        EXPECT_TRUE(h.log.contains("address refused")) << r.error.describe();
    }
    // The configured ad server itself obeys the same rule.
    client->setServerAddress("ftp://127.0.0.1/vast");
    auto ad = client->createAd(AdFormat::Interstitial, "unit");
    Loaded r = load(h, *ad);
    // The address of the server is refused as a bad request, before there is any document to
    // judge.
    EXPECT_EQ(r.error.code, AdErrorCode::InvalidRequest);
}

TEST(AdClient, TheHouseCatalogueServesFormatsFromFiles) {
    AdHarness h;
    // copy_file does not create directories, so this relies on the harness having made "ads"
    // already.
    std::filesystem::copy_file(test::houseTrailerPath(), h.dir / "ads" / "trailer.webm");
    std::filesystem::copy_file(test::housePosterPath(), h.dir / "ads" / "poster.png");
    // The media address is relative and resolves beside the catalogue document, which is why the
    // trailer was copied into the same directory.
    h.catalogue("interstitial.xml", inlineVast("trailer.webm"));
    h.catalogue(
        "banner.xml",
        R"(<VAST version="2.0"><Ad><InLine><AdSystem>h</AdSystem><AdTitle>b</AdTitle><Creatives><Creative>
      <NonLinearAds><NonLinear width="320" height="50"><StaticResource creativeType="image/png">poster.png</StaticResource></NonLinear></NonLinearAds>
      </Creative></Creatives></InLine></Ad></VAST>)");
    // With an empty server address the client reads the catalogue instead, one document for each
    // format, named after it.
    auto client = h.client("AdMob", "");
    struct Case {
        AdFormat format;
        bool fills;
        AdErrorCode code;
    };
    // The code is compared only for formats that do not fill, so the value in the two filling rows
    // is never read. The last two formats have no document in the catalogue, and that counts as no
    // fill rather than as an error.
    const Case cases[] = {{AdFormat::Interstitial, true, AdErrorCode::Internal},
                          {AdFormat::Banner, true, AdErrorCode::Internal},
                          {AdFormat::Rewarded, false, AdErrorCode::NoFill},
                          {AdFormat::MediumRectangle, false, AdErrorCode::NoFill}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adFormatName(c.format)));
        auto ad = client->createAd(c.format, "house");
        Loaded r = load(h, *ad);
        EXPECT_EQ(r.loaded, c.fills) << r.error.describe();
        if (!c.fills) {
            EXPECT_EQ(r.error.code, c.code);
        }
    }
    // The formats without a document did not fall back to the network either.
    EXPECT_EQ(h.server.requestCount(), 0u);
}

TEST(AdClient, NothingIsRequestedBeforeInitialisationOrConsentOrWhileOffline) {
    AdHarness h;
    h.server.serve("/vast", inlineVast(h.server.url("/media/trailer.webm")));
    // Taken straight from the SDK. The harness's own client() hands out clients that can load at
    // once, which would hide the states tested here.
    auto client = h.sdk->client("AppLovin");
    client->setServerAddress(h.server.url("/vast"));
    struct Step {
        const char* name;
        std::function<void()> setUp;
        AdErrorCode code;
    };
    bool initialised = false;
    // The steps build on each other, so their order matters: each one removes the reason for the
    // refusal before it and runs into the next. Consent is given only in the third step, where
    // being offline is then the one obstacle left.
    const Step steps[] = {
        {"not initialised", [] {}, AdErrorCode::NotInitialized},
        {"initialised, no consent",
         [&] {
             client->initialize([&] { initialised = true; });
             // The callback arrives while the engine runs, so the step has to wait for it before
             // the ad is loaded.
             h.until([&] { return initialised; });
         },
         AdErrorCode::NoConsent},
        {"consent, offline",
         [&] {
             client->setConsent(true);
             h.engine.settings().setString(Connectivity::kOverrideKey, Connectivity::kForceOffline);
         },
         AdErrorCode::NetworkError},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.setUp();
        auto ad = client->createAd(AdFormat::Interstitial, "unit");
        // Past the retry floor of earlier failures, on the engine's clock.
        h.step(70);
        Loaded r = load(h, *ad);
        ASSERT_TRUE(r.failed);
        EXPECT_EQ(r.error.code, s.code);
        // The count covers the whole test so far, so zero here also speaks for the earlier steps.
        EXPECT_EQ(h.server.requestCount(), 0u);
    }
    // With the last obstacle gone the same client and address give a fill, which shows that the
    // refusals came from the missing conditions and not from the set-up.
    h.engine.settings().setString(Connectivity::kOverrideKey, Connectivity::kForceReachable);
    auto ad = client->createAd(AdFormat::Interstitial, "unit");
    EXPECT_TRUE(load(h, *ad).loaded);
    EXPECT_EQ(h.server.hits("/vast"), 1);
}

TEST(AdClient, AnAdThatFailedIsNotAskedForAgainWithinASecond) {
    AdHarness h;
    h.server.serve("/vast", "", 204);
    auto client = h.client("AdMob", h.server.url("/vast"));
    auto ad = client->createAd(AdFormat::Interstitial, "unit");
    ASSERT_TRUE(load(h, *ad).failed);
    const double failedAt = h.engine.time().realTime;
    // The caller retries at once, as the adapter does: the request goes out a second later.
    ad->load();
    h.sdk->waitForWorkers();
    // Thirty frames have to stay below the retry floor. Waiting for the workers on both sides of
    // them lets a request sent too early reach the server and be counted.
    h.step(30);
    h.sdk->waitForWorkers();
    EXPECT_EQ(h.server.hits("/vast"), 1);
    // No further load() is made: the retry asked for above is held back and goes out by itself as
    // frames pass.
    ASSERT_TRUE(h.until([&] { return h.server.hits("/vast") == 2; }));
    // The small slack absorbs rounding in a clock that is summed up frame by frame.
    EXPECT_GE(h.engine.time().realTime - failedAt, AdClient::kRetryFloor - 1e-9);
}

TEST(AdSdkCore, ResultsTakenTogetherRunInTheOrderTheirJobsWereHandedOut) {
    // Two networks' workers finish in whatever order the machine makes them; the game must see
    // their results in the order it asked, or two runs of the same input differ.
    AdSdkCore core;
    // Declarators are initialised from left to right, so `first` surely holds the earlier ticket.
    const std::uint64_t first = core.ticket(), second = core.ticket();
    std::vector<int> ran;
    // The results arrive in the order 2, 3, 1 and must run as 1, 2, 3.
    core.post(second, [&] { ran.push_back(2); });
    core.post([&] { ran.push_back(3); });  // no ticket: placed as it arrives, after both
    core.post(first, [&] { ran.push_back(1); });
    // Posting only stores a function; it runs here, on the thread that takes it. Taking also
    // empties the queue, as the last check shows.
    for (auto& fn : core.take()) fn();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(core.take().empty());
}

}  // namespace
