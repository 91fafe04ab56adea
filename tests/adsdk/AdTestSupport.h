#pragma once
// An engine with the ad client installed on a scratch content folder (its ads/ catalogue is
// the test's to fill), reachable through the override setting, and a loopback ad server.
// Frames are stepped by hand; `until` waits for the client's workers (not for a clock) before
// each frame, so results arrive on a known frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/adsdk/AdClient.h"
#include "platform/adsdk/AdPresenter.h"
#include "platform/adsdk/AdSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Connectivity.h"
#include "tests/adsdk/LoopbackAdServer.h"

namespace heist::test {

/// The house trailer, a real VP8 + Vorbis video of 8 seconds.
inline std::string houseTrailerPath() {
    return std::string(HEIST_SOURCE_DIR) + "/content/ads/house_trailer.webm";
}
inline std::string housePosterPath() {
    return std::string(HEIST_SOURCE_DIR) + "/content/ads/house_poster.png";
}

/// An inline VAST 4.2 document with one linear creative.
inline std::string inlineVast(const std::string& media, const std::string& type = "video/webm",
                              const std::string& tracking = "", const std::string& extra = "",
                              const std::string& linearAttrs = "") {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<VAST version="4.2">
  <Ad id="test-ad">
    <InLine>
      <AdSystem>Loopback</AdSystem>
      <AdTitle>Test ad</AdTitle>
      )" + extra +
           R"(
      <Creatives>
        <Creative id="c1">
          <Linear)" +
           linearAttrs + R"(>
            <Duration>00:00:08</Duration>
            <TrackingEvents>)" +
           tracking + R"(</TrackingEvents>
            <MediaFiles>
              <MediaFile delivery="progressive" type=")" +
           type + R"(" width="480" height="270">)" + media + R"(</MediaFile>
            </MediaFiles>
          </Linear>
        </Creative>
      </Creatives>
    </InLine>
  </Ad>
</VAST>)";
}

inline std::string wrapperVast(const std::string& target, const std::string& extra = "",
                               const std::string& attrs = "") {
    return R"(<VAST version="3.0"><Ad id="w"><Wrapper)" + attrs +
           R"(><AdSystem>Loopback</AdSystem><VASTAdTagURI><![CDATA[)" + target +
           R"(]]></VASTAdTagURI>)" + extra + R"(</Wrapper></Ad></VAST>)";
}

struct AdHarness {
    std::filesystem::path dir;
    LoopbackAdServer server;  // goes last: the client's connections close before it stops
    Engine engine;
    LogCapture log;
    AdSdk* sdk = nullptr;

    explicit AdHarness(AdSdkOptions options = {}) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("heist-ads-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
               info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "ads");
        engine.settings().setString(Connectivity::kOverrideKey, Connectivity::kForceReachable);
        options.contentDir = dir.string();
        if (options.limits.documentTimeout == 5) options.limits.documentTimeout = 2;
        sdk = &AdSdk::install(engine, options);
        served("/media/trailer.webm", houseTrailerPath(), "video/webm");
        served("/media/poster.png", housePosterPath(), "image/png");
    }
    ~AdHarness() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void served(const std::string& path, const std::string& file, const std::string& type) {
        server.serveFile(path, file, type);
    }
    /// Writes a file of the catalogue (relative to ads/).
    void catalogue(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((dir / "ads" / name).parent_path());
        std::ofstream(dir / "ads" / name, std::ios::binary) << text;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.step(1.0 / 60);
    }
    /// Steps frames (waiting for the workers before each) until `done` holds; false after
    /// `maxFrames`.
    bool until(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            sdk->waitForWorkers();
            engine.step(1.0 / 60);
        }
        return done();
    }
    /// A client of `network`, initialised, with consent, serving from `server`.
    std::shared_ptr<AdClient> client(const std::string& network, const std::string& serverAddress) {
        auto c = sdk->client(network);
        c->setServerAddress(serverAddress);
        c->setConsent(true);
        bool ready = false;
        c->initialize([&ready] { ready = true; });
        EXPECT_TRUE(until([&] { return ready; }));
        return c;
    }
};

}  // namespace heist::test
