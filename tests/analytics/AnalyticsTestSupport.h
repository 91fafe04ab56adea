#pragma once
// A scratch directory for the analytics client and a reader of the event file it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/analytics_sdk/AnalyticsSdk.h"

namespace heist::test {

struct EventLog {
    std::filesystem::path dir;

    EventLog() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("heist-analytics-" + std::to_string(::getpid()) + "-" + info->test_suite_name() +
               "-" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        AnalyticsSdk::instance().setDirectory(dir.string());
    }
    ~EventLog() {
        AnalyticsSdk::instance().setDirectory({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    /// Raw lines of analytics.jsonl.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::ifstream in(dir / "analytics.jsonl");
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    /// The "name" value of every line, unescaped for the escapes the sink writes.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& l : lines()) {
            const std::string key = "\"name\": \"";
            auto p = l.find(key);
            if (p == std::string::npos || l.size() < 2 || l.substr(l.size() - 2) != "\"}") {
                out.push_back("<malformed: " + l + ">");
                continue;
            }
            std::string raw = l.substr(p + key.size(), l.size() - 2 - (p + key.size()));
            std::string name;
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\\' && i + 1 < raw.size()) {
                    char e = raw[++i];
                    name += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else {
                    name += raw[i];
                }
            }
            out.push_back(name);
        }
        return out;
    }
    /// Makes every write fail: the event file's place is taken by a directory.
    void breakSink() {
        std::filesystem::remove(dir / "analytics.jsonl");
        std::filesystem::create_directories(dir / "analytics.jsonl");
    }
};

}  // namespace heist::test
