// The VAST reader: documents of every version the client reads, written for these tests after
// the standard's own sample tags (inline linear, non-linear, companions, wrappers), and the
// faults it must report rather than crash on.
#include <gtest/gtest.h>

#include <string>

#include "platform/adsdk/VastDocument.h"

using namespace heist;

namespace {

// VAST 2.0: inline linear with several renditions, click tracking and a companion.
const char* kVast20 = R"(<?xml version="1.0" encoding="UTF-8"?>
<VAST version="2.0">
  <Ad id="preroll-1">
    <InLine>
      <AdSystem>2.0</AdSystem>
      <AdTitle>5748406</AdTitle>
      <Impression id="DART"><![CDATA[http://127.0.0.1/imp?x=1]]></Impression>
      <Impression><![CDATA[ http://127.0.0.1/imp2 ]]></Impression>
      <Creatives>
        <Creative AdID="5748406">
          <Linear>
            <Duration>00:00:30</Duration>
            <TrackingEvents>
              <Tracking event="creativeView"><![CDATA[http://127.0.0.1/t/cv]]></Tracking>
              <Tracking event="start"><![CDATA[http://127.0.0.1/t/start]]></Tracking>
              <Tracking event="midpoint"><![CDATA[http://127.0.0.1/t/mid]]></Tracking>
              <Tracking event="complete"><![CDATA[http://127.0.0.1/t/complete]]></Tracking>
            </TrackingEvents>
            <VideoClicks>
              <ClickThrough><![CDATA[http://127.0.0.1/landing]]></ClickThrough>
              <ClickTracking><![CDATA[http://127.0.0.1/click]]></ClickTracking>
            </VideoClicks>
            <MediaFiles>
              <MediaFile delivery="progressive" bitrate="400" width="640" height="360" type="video/mp4"><![CDATA[http://127.0.0.1/v/640.mp4]]></MediaFile>
              <MediaFile delivery="streaming" bitrate="500" width="400" height="300" type="video/x-flv"><![CDATA[rtmp://127.0.0.1/v]]></MediaFile>
            </MediaFiles>
          </Linear>
        </Creative>
        <Creative AdID="5748406">
          <CompanionAds>
            <Companion width="300" height="250">
              <StaticResource creativeType="image/jpeg"><![CDATA[http://127.0.0.1/c/300x250.jpg]]></StaticResource>
              <TrackingEvents>
                <Tracking event="creativeView"><![CDATA[http://127.0.0.1/t/companion]]></Tracking>
              </TrackingEvents>
              <CompanionClickThrough><![CDATA[http://127.0.0.1/c/landing]]></CompanionClickThrough>
            </Companion>
          </CompanionAds>
        </Creative>
      </Creatives>
    </InLine>
  </Ad>
</VAST>)";

// VAST 3.0: skippable linear with a progress event, and a stand-alone ad after a pod ad.
const char* kVast30 = R"(<VAST version="3.0">
  <Ad id="standalone"><InLine><AdSystem>3.0</AdSystem><AdTitle>Buffet</AdTitle>
    <Error><![CDATA[http://127.0.0.1/err?code=[ERRORCODE]]]></Error>
    <Creatives><Creative><Linear><Duration>00:00:10</Duration>
      <MediaFiles><MediaFile delivery="progressive" type="video/webm" width="480" height="270">http://127.0.0.1/b.webm</MediaFile></MediaFiles>
    </Linear></Creative></Creatives></InLine></Ad>
  <Ad id="pod-2" sequence="2"><InLine><AdSystem>3.0</AdSystem><AdTitle>Second</AdTitle><Creatives/></InLine></Ad>
  <Ad id="pod-1" sequence="1"><InLine><AdSystem>3.0</AdSystem><AdTitle>First</AdTitle>
    <Creatives><Creative sequence="1"><Linear skipoffset="00:00:05">
      <Duration>00:00:15.500</Duration>
      <TrackingEvents>
        <Tracking event="skip">http://127.0.0.1/t/skip</Tracking>
        <Tracking event="progress" offset="00:00:10">http://127.0.0.1/t/p10</Tracking>
      </TrackingEvents>
      <MediaFiles><MediaFile type="video/webm" width="640" height="360" minBitrate="300" maxBitrate="700">http://127.0.0.1/a.webm</MediaFile></MediaFiles>
    </Linear></Creative></Creatives></InLine></Ad>
</VAST>)";

// VAST 4.0: non-linear ads and a wrapper that forbids further wrappers.
const char* kVast40 = R"(<VAST version="4.0" xmlns="http://www.iab.com/VAST">
  <Ad id="nl"><InLine><AdSystem version="4.0">iabtechlab</AdSystem><AdServingId>a532d16d</AdServingId>
    <AdTitle>Non-linear</AdTitle>
    <Creatives><Creative id="nl-c"><NonLinearAds>
      <NonLinear id="1" width="350" height="350" minSuggestedDuration="00:00:05">
        <StaticResource creativeType="image/png"><![CDATA[http://127.0.0.1/nl.png]]></StaticResource>
        <NonLinearClickThrough>http://127.0.0.1/nl/landing</NonLinearClickThrough>
        <NonLinearClickTracking>http://127.0.0.1/nl/click</NonLinearClickTracking>
      </NonLinear>
      <NonLinear width="728" height="90"><HTMLResource><![CDATA[<b>hi</b>]]></HTMLResource></NonLinear>
      <TrackingEvents><Tracking event="creativeView">http://127.0.0.1/nl/cv</Tracking></TrackingEvents>
    </NonLinearAds></Creative></Creatives></InLine></Ad>
  <Ad id="wr"><Wrapper followAdditionalWrappers="false" allowMultipleAds="true" fallbackOnNoAd="1">
    <AdSystem>iabtechlab</AdSystem>
    <VASTAdTagURI><![CDATA[ http://127.0.0.1/next.xml ]]></VASTAdTagURI>
    <Impression>http://127.0.0.1/w/imp</Impression>
    <Creatives><Creative><Linear><TrackingEvents>
      <Tracking event="start">http://127.0.0.1/w/start</Tracking></TrackingEvents></Linear></Creative></Creatives>
  </Wrapper></Ad>
</VAST>)";

// VAST 4.1: file sizes, an interactive file next to a video, a mezzanine, an ad verification.
const char* kVast41 = R"(<VAST version="4.1">
  <Ad id="v41"><InLine><AdSystem>4.1</AdSystem><AdTitle>With verification</AdTitle>
    <AdVerifications><Verification vendor="x"><JavaScriptResource apiFramework="omid">http://127.0.0.1/omid.js</JavaScriptResource></Verification></AdVerifications>
    <Creatives><Creative><UniversalAdId idRegistry="ad-id.org">CNPA0484000H</UniversalAdId><Linear>
      <Duration>00:00:16</Duration>
      <MediaFiles>
        <Mezzanine delivery="progressive" type="video/mp4" width="1920" height="1080">http://127.0.0.1/mezz.mp4</Mezzanine>
        <MediaFile id="5241" delivery="progressive" type="video/mp4" bitrate="2000" width="1280" height="720" fileSize="5242880">http://127.0.0.1/720.mp4</MediaFile>
        <InteractiveCreativeFile type="text/html" apiFramework="SIMID">http://127.0.0.1/simid.html</InteractiveCreativeFile>
        <MediaFile delivery="progressive" type="application/javascript" apiFramework="VPAID" width="640" height="360">http://127.0.0.1/vpaid.js</MediaFile>
      </MediaFiles>
    </Linear></Creative></Creatives></InLine></Ad>
</VAST>)";

// VAST 4.2: an empty answer with a root error address (no fill).
const char* kVast42Empty =
    R"(<VAST version="4.2"><Error><![CDATA[http://127.0.0.1/nofill?e=[ERRORCODE]]]></Error></VAST>)";

// Parses one sample per version and checks the version text and the number of ads. Wrappers and
// pod members count as ads like any other, which gives 3 for the 3.0 sample and 2 for the 4.0 one.
// The 4.2 sample has no ad at all and must still parse with `ok` set: an empty answer is a valid
// document, not a fault.
TEST(VastDocument, ReadsEveryVersionTheStandardDefines) {
    struct Case {
        const char* name;
        const char* xml;
        const char* version;
        std::size_t ads;
    };
    const Case cases[] = {{"2.0", kVast20, "2.0", 1},
                          {"3.0", kVast30, "3.0", 3},
                          {"4.0", kVast40, "4.0", 2},
                          {"4.1", kVast41, "4.1", 1},
                          {"4.2", kVast42Empty, "4.2", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VastParseResult r = parseVast(c.xml);
        // A failed ASSERT leaves the whole test, so the versions after the failing one are not
        // checked in that run.
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.document.version, c.version);
        EXPECT_EQ(r.document.ads.size(), c.ads);
    }
}

TEST(VastDocument, InlineLinearCarriesMediaTrackingClicksAndCompanions) {
    VastParseResult r = parseVast(kVast20);
    ASSERT_TRUE(r.ok);
    const VastAd& ad = r.document.ads.at(0);
    EXPECT_FALSE(ad.wrapper);
    EXPECT_EQ(ad.adTitle, "5748406");
    // CDATA and blanks around addresses are trimmed.
    EXPECT_EQ(ad.impressions,
              (std::vector<std::string>{"http://127.0.0.1/imp?x=1", "http://127.0.0.1/imp2"}));
    // The sample's two Creative elements stay separate although they share one AdID: index 0 holds
    // the linear and index 1 the companion. The size is asserted first because the plain indexing
    // below does no bounds check.
    ASSERT_EQ(ad.creatives.size(), 2u);
    const VastLinear& lin = ad.creatives[0].linear;
    ASSERT_TRUE(lin.present);
    EXPECT_DOUBLE_EQ(lin.duration, 30);
    // The sample's Linear has no skipoffset attribute, and an empty string is how the reader
    // reports that.
    EXPECT_TRUE(lin.skipOffset.empty());
    ASSERT_EQ(lin.mediaFiles.size(), 2u);
    EXPECT_EQ(lin.mediaFiles[0].type, "video/mp4");
    EXPECT_EQ(lin.mediaFiles[0].width, 640);
    EXPECT_EQ(lin.mediaFiles[0].bitrate, 400);
    // The reader keeps a streaming file in the list, in document order, and doesn't judge whether
    // it can play. Turning it down is left to `rankMediaFiles`, so dropping it here would change
    // the indexes and the count of rejected files.
    EXPECT_EQ(lin.mediaFiles[1].delivery, "streaming");
    ASSERT_EQ(lin.tracking.size(), 4u);
    // Tracking events keep document order too: creativeView is at index 0, so start is at index 1.
    EXPECT_EQ(lin.tracking[1].event, "start");
    EXPECT_EQ(lin.clickThrough, "http://127.0.0.1/landing");
    EXPECT_EQ(lin.clickTracking, std::vector<std::string>{"http://127.0.0.1/click"});
    EXPECT_EQ(ad.creatives[0].adId, "5748406");
    ASSERT_EQ(ad.creatives[1].companions.size(), 1u);
    const VastCompanion& co = ad.creatives[1].companions[0];
    EXPECT_EQ(co.width, 300);
    ASSERT_EQ(co.resources.size(), 1u);
    EXPECT_EQ(co.resources[0].creativeType, "image/jpeg");
    EXPECT_EQ(co.tracking.at(0).event, "creativeView");
}

TEST(VastDocument, SkipOffsetsPodsProgressAndBitRateRanges) {
    VastParseResult r = parseVast(kVast30);
    ASSERT_TRUE(r.ok);
    // Ads stay in document order and are not sorted by sequence. The sample lists the stand-alone
    // ad, then sequence 2, then sequence 1, so the first ad of the pod is found at index 2.
    const VastAd& pod1 = r.document.ads.at(2);
    EXPECT_EQ(pod1.sequence, 1);
    const VastLinear& lin = pod1.creatives.at(0).linear;
    // Skip and progress offsets are kept as the text of the attribute, while the duration is
    // turned into seconds (00:00:15.500 becomes 15.5). An offset may also be a percentage, which
    // `resolveVastOffset` can only work out once it is given the duration.
    EXPECT_EQ(lin.skipOffset, "00:00:05");
    EXPECT_DOUBLE_EQ(lin.duration, 15.5);
    EXPECT_EQ(lin.tracking.at(1).offset, "00:00:10");
    EXPECT_EQ(lin.mediaFiles.at(0).bitrate, 500);  // the middle of 300..700
    // The placeholder must survive parsing unchanged, brackets included. In the sample it is
    // followed directly by the end of the CDATA section, so of the three closing brackets in a row
    // the first belongs to the address and the other two to the terminator.
    EXPECT_EQ(r.document.ads.at(0).errors.at(0), "http://127.0.0.1/err?code=[ERRORCODE]");
}

// Uses the 4.0 sample, whose first ad holds two non-linear creatives and whose second is a
// wrapper, so both shapes are read from one document.
TEST(VastDocument, NonLinearAndWrapperAttributes) {
    VastParseResult r = parseVast(kVast40);
    ASSERT_TRUE(r.ok);
    const VastCreative& c = r.document.ads.at(0).creatives.at(0);
    ASSERT_EQ(c.nonLinears.size(), 2u);
    EXPECT_DOUBLE_EQ(c.nonLinears[0].minSuggestedDuration, 5);
    EXPECT_EQ(c.nonLinears[1].resources.at(0).kind, VastResource::Kind::Html);
    // The sample puts its tracking events beside the NonLinear elements, not inside one, so they
    // are kept on the creative and shared by both non-linears.
    EXPECT_EQ(c.nonLinearTracking.at(0).address, "http://127.0.0.1/nl/cv");
    const VastAd& w = r.document.ads.at(1);
    EXPECT_TRUE(w.wrapper);
    EXPECT_EQ(w.adTagUri, "http://127.0.0.1/next.xml");
    // The sample writes these three attributes as "false", "true" and "1", so the reader has to
    // accept the numeric spelling of a boolean as well as the word.
    EXPECT_FALSE(w.followAdditionalWrappers);
    EXPECT_TRUE(w.allowMultipleAds);
    EXPECT_TRUE(w.fallbackOnNoAd);
    // A wrapper's linear may hold tracking alone, with no duration or media files, and its events
    // must still be read.
    EXPECT_EQ(w.creatives.at(0).linear.tracking.at(0).event, "start");
}

TEST(VastDocument, Version41KeepsFileSizesAndMarksInteractiveFiles) {
    VastParseResult r = parseVast(kVast41);
    ASSERT_TRUE(r.ok);
    const VastLinear& lin = r.document.ads.at(0).creatives.at(0).linear;
    // Mezzanine and interactive files are not media files to play.
    ASSERT_EQ(lin.mediaFiles.size(), 2u);
    EXPECT_EQ(lin.mediaFiles[0].fileSize, 5242880);
    // The VPAID script is written as an ordinary MediaFile, so it stays in the list and carries
    // its framework name. That name is what lets `rankMediaFiles` reject it later, while the video
    // before it stays playable.
    EXPECT_EQ(lin.mediaFiles[1].apiFramework, "VPAID");
    VastParseResult e = parseVast(kVast42Empty);
    // With no ad to hang it on, the root Error address is kept on the document itself, apart from
    // the `errors` list of each ad.
    EXPECT_EQ(e.document.errors.at(0), "http://127.0.0.1/nofill?e=[ERRORCODE]");
}

TEST(VastDocument, FaultsComeBackWithTheStandardsCodes) {
    struct Case {
        const char* xml;
        int code;
        const char* inMessage;
    };
    const Case cases[] = {
        {"", 100, "line"},
        {"<VAST version=\"3.0\"><Ad><InLine>", 100, "line 1"},
        {"<VAST version=\"3.0\">\n<Ad>\n</VAST>", 100, "line 3"},
        {"<html><body>not an ad</body></html>", 101, "<html>"},
        {"<VAST version=\"1.0\"></VAST>", 102, "'1.0'"},
        {"<VAST></VAST>", 102, "''"},
        {"<VAST version=\"5.0\"/>", 102, "'5.0'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        VastParseResult r = parseVast(c.xml);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.vastCode, c.code);
        // Only a fragment of the message is compared, so its wording can change as long as the
        // line number, root element or version stays in it.
        EXPECT_NE(r.message.find(c.inMessage), std::string::npos) << r.message;
    }
}

TEST(VastDocument, EntitiesAreNotExpandedAndNothingIsFetched) {
    // A document type with entities (the "billion laughs" shape and an external entity): the
    // reader neither expands nor fetches them.
    const char* xml = R"(<?xml version="1.0"?>
<!DOCTYPE VAST [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;"><!ENTITY ext SYSTEM "file:///etc/passwd">]>
<VAST version="3.0"><Ad id="x"><InLine><AdSystem>&b;</AdSystem><AdTitle>&ext;</AdTitle></InLine></Ad></VAST>)";
    VastParseResult r = parseVast(xml);
    // A document type with entities is not a fault in itself: the parse has to succeed, and the
    // two checks below look at what became of the references.
    ASSERT_TRUE(r.ok) << r.message;
    // Entity b stands for six copies of a, each ten characters long, so expanding it would give 60
    // characters. A length below 10 shows that not even one copy of a was put in.
    EXPECT_LT(r.document.ads.at(0).adSystem.size(), 10u);
    // Lines of a Unix password file begin with a user name and a colon, so finding "root:" in the
    // title would mean the external entity had been read from disk.
    EXPECT_EQ(r.document.ads.at(0).adTitle.find("root:"), std::string::npos);
}

TEST(VastDocument, TimesAndOffsets) {
    struct Case {
        const char* text;
        double duration;
        double expected;
    };
    // A clock time ignores the duration and isn't cut to it: 00:01:05.250 gives 65.25 although the
    // ad lasts 30 seconds. A percentage is a share of the duration, so 25% of 40 is 10, and it
    // can't be resolved when the duration is negative. The answer -1 marks whatever has no usable
    // value: minutes of 60, a bare number, a sign, a dot with no digits after it, more than 100%,
    // or empty text. Zero can't serve as that mark, since 0% is a valid offset.
    const Case cases[] = {
        {"00:00:05", 30, 5},   {"00:01:05.250", 30, 65.25},
        {"01:00:00", 0, 3600}, {"25%", 40, 10},
        {"100%", 8, 8},        {"0%", 8, 0},
        {"50%", -1, -1},       {"00:60:00", 30, -1},
        {"5", 30, -1},         {"00:00:xx", 30, -1},
        {"-00:00:01", 30, -1}, {"101%", 8, -1},
        {"00:00:05.", 30, -1}, {"", 30, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(resolveVastOffset(c.text, c.duration), c.expected);
    }
}

}  // namespace
