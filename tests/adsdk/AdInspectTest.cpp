// `heist ads inspect`: what an operator reads of an ad server's answer.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/adsdk/AdInspect.h"
#include "tests/adsdk/AdTestSupport.h"

using namespace heist;
using heist::test::AdHarness;

namespace {

// Inspects three sources: a wrapped ad that resolves, a document that breaks off, and a path with
// no file. The return value is 0 for the first and 1 for the two faults.
TEST(AdInspect, ShowsTheChainTheChoiceTheTrackingAndTheFaults) {
    AdHarness h;
    h.server.serve("/inline", test::inlineVast(
                                  h.server.url("/media/trailer.webm"), "video/webm",
                                  "<Tracking event=\"start\">" + h.server.url("/t") + "</Tracking>",
                                  "", " skipoffset=\"00:00:05\""));
    // Inspection starts at the wrapper, so the report has to number two documents.
    h.server.serve("/vast", test::wrapperVast(h.server.url("/inline")));
    h.server.serve("/broken", "<VAST version=\"3.0\"><Ad>");
    InspectOptions o;
    o.contentDir = h.dir.string();
    std::ostringstream out;
    EXPECT_EQ(inspectAds(h.server.url("/vast"), o, out), 0);
    const std::string s = out.str();
    // Looks for fragments, so the layout around them may change. The skip offset 00:00:05 must
    // come out as 5.0 s.
    for (const char* want :
         {"document 1:", "wrapper of", "document 2:", "chosen: linear video/webm",
          "skippable after 5.0 s", "tracking events: start (1)", "faults: none"}) {
        SCOPED_TRACE(want);
        EXPECT_NE(s.find(want), std::string::npos) << s;
    }
    // Tracking is read, not requested.
    EXPECT_EQ(h.server.hits("/t"), 0);

    std::ostringstream bad;
    EXPECT_EQ(inspectAds(h.server.url("/broken"), o, bad), 1);
    EXPECT_NE(bad.str().find("fault: INVALID_RESPONSE"), std::string::npos) << bad.str();
    // The same code that the client gives for malformed XML.
    EXPECT_NE(bad.str().find("VAST error 100"), std::string::npos) << bad.str();

    std::ostringstream missing;
    // This source is a plain path, not an address.
    EXPECT_EQ(inspectAds((h.dir / "nothing.xml").string(), o, missing), 1);
    EXPECT_NE(missing.str().find("not a readable file"), std::string::npos);
}

}  // namespace
