#pragma once
// Helpers for the analytics client tests: a scratch data directory, whole-file I/O, a piece of
// a test in a child process (to kill it or cap its file sizes), an address nobody answers on,
// and the ClickHouse server the collector tests run against.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics_sdk/ClickHouseClient.h"
#include "platform/analytics_sdk/EventRecord.h"
#include "tests/support/ChildProcess.h"

namespace heist::test {

class TempDir {
public:
    TempDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "heist-analytics-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// The events of a file of event lines; a test fails on a line that is not one.
inline std::vector<EventRecord> eventsIn(const std::string& text) {
    EventLines lines = readEventLines(text, "events");
    EXPECT_EQ(lines.badLines, 0u) << lines.firstBad;
    return lines.events;
}

/// first, first + 1, ..., last.
inline std::vector<std::uint64_t> range(std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> out;
    for (std::uint64_t i = first; i <= last; ++i) out.push_back(i);
    return out;
}

/// Waits (real time) until `done` holds; false after `seconds`. For the background threads.
inline bool eventually(const std::function<bool()>& done, double seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

/// An address on which nothing listens: connections are refused at once (a loopback port just
/// bound and closed again).
inline std::string deadAddress() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

/// The ClickHouse server of the collector tests ($HEIST_TEST_CLICKHOUSE), or empty.
inline std::string clickHouse() {
    const char* a = std::getenv("HEIST_TEST_CLICKHOUSE");
    return a ? a : "";
}

#define HEIST_NEEDS_CLICKHOUSE()                                                  \
    if (::heist::test::clickHouse().empty())                                      \
    GTEST_SKIP() << "needs a ClickHouse server: set HEIST_TEST_CLICKHOUSE (e.g. " \
                    "http://127.0.0.1:18123), or run scripts/clickhouse-tests.sh"

/// A table of this test's own on the test server, dropped at the end.
class ScratchTable {
public:
    ScratchTable() : client_(clickHouse()) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        name_ = std::string("heist_test_") + std::to_string(::getpid()) + "_" + info->name();
        for (char& c : name_)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        client_.run("DROP TABLE IF EXISTS " + name_);
    }
    ~ScratchTable() { client_.run("DROP TABLE IF EXISTS " + name_); }
    const std::string& name() const { return name_; }
    /// The first value of a one-row answer, as text.
    std::string scalar(const std::string& sql) {
        CollectorReply r = client_.run(sql);
        EXPECT_TRUE(r.ok()) << r.error;
        std::string v = r.body;
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
        return v;
    }
    long long number(const std::string& sql) { return std::atoll(scalar(sql).c_str()); }
    ClickHouseClient& client() { return client_; }

private:
    ClickHouseClient client_;
    std::string name_;
};

}  // namespace heist::test
