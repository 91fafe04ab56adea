// The desktop device hands web addresses to the system opener: exactly one argument, no shell,
// and only http or https addresses. A recording opener stands in for xdg-open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/device/DesktopDevice.h"

namespace fs = std::filesystem;
using namespace heist;

namespace {

// Runs DesktopDevice against a shell script in a scratch directory that takes the opener's place
// and records the arguments it receives. A test calls openUrl, waits for the child through
// waitForOpeners and then compares the record, the exit codes and the log. The record is complete
// only after that wait, because the opener is a separate process. Refused addresses and an opener
// that cannot start must leave nothing pending.
class DesktopDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("heist-device-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id and test name may have left, such as
        // an old record.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        record_ = dir_ / "args.txt";
        opener_ = dir_ / "opener.sh";
        // Writes its argument count, then each argument on a line of its own.
        std::ofstream(opener_)
            << "#!/bin/sh\n"
            << "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
            << record_.string() << "'\n";
        // The temporary stream closed at the end of its statement, so the script is complete here;
        // it still needs execute permission to be started.
        fs::permissions(opener_, fs::perms::owner_all);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string recorded() const {
        std::ifstream in(record_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_, record_, opener_;
};

TEST_F(DesktopDeviceTest, HandsTheAddressOverAsOneLiteralArgument) {
    // Shell syntax in an address stays text: nothing is expanded, split or run.
    const std::string cases[] = {
        "http://127.0.0.1/privacy",
        "https://127.0.0.1/page?a=1&b=2#top",
        "http://127.0.0.1/x;touch${IFS}PWNED;$(touch${IFS}PWNED)`touch${IFS}PWNED`|'\"",
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        DesktopDevice device(opener_.string());
        LogCapture log;
        device.openUrl(url);
        ASSERT_EQ(device.pendingOpeners(), 1u);
        EXPECT_EQ(device.waitForOpeners(), std::vector<int>{0});
        // The leading 1 is the script's argument count; an address split at a space or semicolon
        // would change it or the text.
        EXPECT_EQ(recorded(), "1\n" + url + "\n");
        EXPECT_TRUE(log.contains("opening web page " + url));
        EXPECT_FALSE(fs::exists(dir_ / "PWNED"));
        // A touch that did run would create its file in the child's working directory, so that
        // place is checked as well as the scratch one.
        EXPECT_FALSE(fs::exists("PWNED"));
    }
}

TEST_F(DesktopDeviceTest, RefusesAnythingButWebAddresses) {
    // Besides foreign schemes, the list has an option-like word, addresses without a host, and a
    // space and a newline inside an otherwise good address.
    const std::string cases[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "--help",
        "ftp://127.0.0.1/",
        "http://",
        "http:///path",
        "http://127.0.0.1/a b",
        "http://127.0.0.1/\nrm",
        "",
    };
    DesktopDevice device(opener_.string());
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        LogCapture log;
        device.openUrl(url);
        EXPECT_EQ(device.pendingOpeners(), 0u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(log.contains("not an http or https address"));
    }
    EXPECT_FALSE(fs::exists(record_));
}

TEST_F(DesktopDeviceTest, AMissingOpenerIsALoggedErrorNotACrash) {
    DesktopDevice device((dir_ / "no-such-opener").string());
    LogCapture log;
    device.openUrl("http://127.0.0.1/privacy");
    EXPECT_EQ(device.pendingOpeners(), 0u);
    EXPECT_TRUE(log.contains("cannot start"));
}

TEST_F(DesktopDeviceTest, FinishedOpenersAreReapedAndFailuresReported) {
    // Rewriting the script keeps the permissions given in SetUp, so it can still be run.
    std::ofstream(opener_) << "#!/bin/sh\nexit 3\n";
    DesktopDevice device(opener_.string());
    device.openUrl("http://127.0.0.1/a");
    EXPECT_EQ(device.waitForOpeners(), std::vector<int>{3});
    EXPECT_EQ(device.pendingOpeners(), 0u);
    EXPECT_EQ(device.platform(), "LinuxPlayer");
}

}  // namespace
