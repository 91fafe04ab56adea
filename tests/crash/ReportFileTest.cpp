// Report files: what the writer puts in them reads back whole, damaged files are refused with
// the reason, updates keep what they do not know, and a write cut short leaves no report.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#include <memory>

#include "CrashTestSupport.h"
#include "platform/crash/CrashFacts.h"
#include "platform/crash/CrashStore.h"
#include "platform/crash/LogRing.h"
#include "platform/crash/ReportWriter.h"

namespace heist {
namespace {

using namespace crash;

// Follows a crash report from writer to reader: writeReport turns ReportFacts, plus the
// process-wide scene, game time, frame and log ring, into a file in a scratch directory, and
// readReport or parseReport turns it back into a Report to compare. The fixture resets that shared
// state before each test, since one test's scene and log lines would otherwise turn up in the next
// one's report. Other tests hand the parser damaged text, change a report through updateReport,
// and kill a forked child in the middle of a write. The empty function lends its address as a
// stack frame inside the test program.
[[gnu::noinline]] void someFunction() {
    asm volatile("");
}

ReportFacts facts(const char* kind) {
    ReportFacts f;
    f.kind = kind;
    return f;
}

// Returns the path writeReport stored in the buffer. A failed write is recorded without stopping
// here, so callers still have to check that the file reads back.
std::string writeOne(const std::string& dir, const ReportFacts& f) {
    auto scratch = std::make_unique<WriterScratch>();
    char path[4096] = "";
    EXPECT_TRUE(writeReport(dir.c_str(), f, *scratch, path, sizeof path));
    return path;
}

struct ReportFile : ::testing::Test {
    // Made anew for each test and removed with the fixture, so a test that counts directory
    // entries sees only its own files.
    test::TempDir dir;
    void SetUp() override {
        captureBuildFacts();
        LogRing::clear();
        setScene("menu");
        setGameTime(0);
        setFrame(0);
    }
};

TEST_F(ReportFile, WhatTheWriterWritesReadsBackWhole) {
    setScene("the \"vault\" \\ level");
    setGameTime(12.3456);
    setFrame(741);
    LogRing::add(LogLevel::Info, "plain line");
    LogRing::add(LogLevel::Error, "tab\there, newline\nthere, bell \a, caf\xc3\xa9");
    // The bytes 0xff and 0xfe occur nowhere in UTF-8, and 0xe2 0x82 begin a three-byte sequence
    // whose last byte is left out.
    LogRing::add(LogLevel::Warning, "broken \xff\xfe bytes and a cut sequence \xe2\x82");
    LogRing::add(LogLevel::Info, std::string(2000, 'x'));

    const void* frames[] = {reinterpret_cast<const void*>(&someFunction), nullptr};
    ReportFacts f;
    f.kind = "signal";
    f.closedGame = true;
    f.signal = SIGSEGV;
    f.signalCode = SEGV_MAPERR;
    f.faultAddress = reinterpret_cast<const void*>(0x10);
    f.hasFaultAddress = true;
    f.exceptionType = "std::runtime_error";
    f.message = "quote \" backslash \\ and \x01 control";
    f.stack = RawStack{frames, 2, true};
    std::string path = writeOne(dir.str(), f);

    std::string error;
    auto r = readReport(path, error);
    ASSERT_TRUE(r) << error << "\n" << test::readFile(path);
    EXPECT_EQ(r->kind, "signal");
    EXPECT_TRUE(r->closedGame);
    EXPECT_EQ(r->scene, "the \"vault\" \\ level");
    // 12.3456 went in, so the file keeps game time rounded to three decimals.
    EXPECT_DOUBLE_EQ(r->gameTime, 12.346);
    EXPECT_EQ(r->frame, 741);
    EXPECT_EQ(r->thread, "main");
    EXPECT_EQ(r->signal, SIGSEGV);
    EXPECT_EQ(r->signalName, "SIGSEGV");
    EXPECT_EQ(r->signalCodeText, "address not mapped");
    EXPECT_EQ(r->faultAddress, "0x10");
    EXPECT_EQ(r->exceptionType, "std::runtime_error");
    EXPECT_EQ(r->message, "quote \" backslash \\ and \x01 control");
    EXPECT_EQ(r->buildId, buildFacts().buildId);
    EXPECT_FALSE(r->announced);
    EXPECT_FALSE(r->uploaded);
    // The exact time of writing cannot be known, so this is a floor that a zero or unset time
    // would not pass.
    EXPECT_GT(r->time, 1600000000);

    ASSERT_EQ(r->stack.size(), 2u);
    EXPECT_EQ(r->stack[0].address, reinterpret_cast<std::uint64_t>(&someFunction));
    EXPECT_EQ(r->stack[0].module, buildFacts().executable) << "the test program holds the frame";
    // The offset counts from the start of the module, so it has to be smaller than the absolute
    // address, and a function does not sit at the very first byte.
    EXPECT_GT(r->stack[0].offset, 0u);
    EXPECT_LT(r->stack[0].offset, r->stack[0].address);
    EXPECT_EQ(r->stack[1].address, 0u);
    EXPECT_TRUE(r->stack[1].module.empty()) << "no module holds address 0";

    ASSERT_EQ(r->log.size(), 4u);
    // Lines are searched, not compared whole, because the padded level stands in front of the
    // message.
    EXPECT_NE(r->log[0].find("info      plain line"), std::string::npos) << r->log[0];
    EXPECT_NE(r->log[1].find("tab\there, newline\nthere, bell \a, caf\xc3\xa9"), std::string::npos);
    // Each bad byte gets a replacement of its own: two in, two U+FFFD out.
    EXPECT_NE(r->log[2].find("broken \xef\xbf\xbd\xef\xbf\xbd bytes"), std::string::npos)
        << "bytes that are not UTF-8 become U+FFFD";
    EXPECT_LE(r->log[3].size(), LogRing::kLineBytes) << "long lines are cut";
}

TEST_F(ReportFile, TheRingKeepsTheLastLinesInOrder) {
    for (int i = 0; i < 250; ++i) LogRing::add(LogLevel::Info, "line " + std::to_string(i));
    std::string error;
    auto r = readReport(writeOne(dir.str(), facts("signal")), error);
    ASSERT_TRUE(r) << error;
    ASSERT_EQ(r->log.size(), LogRing::kLines);
    for (std::size_t i = 0; i < r->log.size(); ++i) {
        std::string want = "line " + std::to_string(i + 50);
        EXPECT_EQ(r->log[i].substr(r->log[i].size() - want.size()), want);
    }
}

TEST_F(ReportFile, DamagedReportsAreRefusedWithTheReason) {
    std::string good = test::readFile(writeOne(dir.str(), facts("signal")));
    struct Case {
        std::string text;
        std::string reason;
    };
    // The JSON objects below are well formed apart from one fault, so the reason can name the
    // exact key, with its index inside a list. 99999999999 is whole but does not fit 32 bits, and
    // "12" lacks the 0x prefix.
    const Case cases[] = {
        {"", "parse error"},
        {"{", "parse error"},
        {"[1, 2]", "not a JSON object"},
        {R"({"format": "other", "kind": "signal"})", "not a crash report"},
        {R"({"format": "heist-crash-1"})", "\"kind\" is missing"},
        {R"({"format": "heist-crash-1", "kind": 3})", "\"kind\" is not a string"},
        {R"({"format": "heist-crash-1", "kind": "x", "frame": "ten"})", "\"frame\" is not a whole"},
        {R"({"format": "heist-crash-1", "kind": "x", "stack": {}})", "\"stack\" is not a list"},
        {R"({"format": "heist-crash-1", "kind": "x", "stack": [{"address": "12"}]})",
         "\"stack[0].address\" is not a hexadecimal"},
        {R"({"format": "heist-crash-1", "kind": "x", "stack": [{"address": "0x1", "line": 1.5}]})",
         "\"stack[0].line\" is not a whole"},
        {R"({"format": "heist-crash-1", "kind": "x", "signal": {"number": 99999999999}})",
         "\"signal.number\" is not a whole number in range"},
        {R"({"format": "heist-crash-1", "kind": "x", "log": ["a", 2]})", "other than text"},
        {good.substr(0, good.size() / 2), "parse error"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseReport(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\n=> " << error;
    }
    std::string error;
    // The uncut text must pass, or the halved case above would prove nothing about the cut.
    EXPECT_TRUE(parseReport(good, error)) << error;
}

TEST_F(ReportFile, AnUpdateKeepsUnknownKeysAndStoresFlagsAndNames) {
    const void* frames[] = {reinterpret_cast<const void*>(&someFunction)};
    ReportFacts f = facts("handled exception");
    f.stack = RawStack{frames, 1, false};
    std::string path = writeOne(dir.str(), f);
    std::string text = test::readFile(path);
    // Inserted right after the first brace, the key becomes the first of the object, hence the
    // trailing comma before the keys that follow.
    text.insert(text.find('{') + 1, "\"addedByATool\": [1, 2],");
    test::writeFile(path, text);

    std::string error;
    auto r = readReport(path, error);
    ASSERT_TRUE(r) << error;
    r->announced = true;
    r->uploaded = true;
    r->symbolised = true;
    r->stack[0].place = {"someFunction()", "ReportFileTest.cpp", 21};
    r->stack[0].inlined.push_back({"inner", "Inner.h", 3});
    ASSERT_TRUE(updateReport(*r, error)) << error;

    auto again = readReport(path, error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(again->announced && again->uploaded && again->symbolised);
    EXPECT_EQ(again->stack[0].place.function, "someFunction()");
    EXPECT_EQ(again->stack[0].place.line, 21);
    ASSERT_EQ(again->stack[0].inlined.size(), 1u);
    EXPECT_EQ(again->stack[0].inlined[0].file, "Inner.h");
    EXPECT_NE(test::readFile(path).find("addedByATool"), std::string::npos);
    EXPECT_EQ(test::entriesOf(dir.str()).size(), 1u) << "no temporary file is left";
}

TEST_F(ReportFile, AWriteCutShortLeavesNoReport) {
    // The file-size limit kills the child partway through the report, as a power cut or a
    // second fault would.
    int status = test::runInChild([&] {
        // Fills the ring so that the report grows well past the 4096 bytes allowed below.
        for (int i = 0; i < 200; ++i)
            LogRing::add(LogLevel::Info, std::string(300, static_cast<char>('a' + i % 26)));
        rlimit limit{4096, 4096};
        // Set in the child only, so the test process keeps its own limit. A write that starts at
        // the limit raises SIGXFSZ, whose default action ends the process.
        setrlimit(RLIMIT_FSIZE, &limit);
        auto scratch = std::make_unique<WriterScratch>();
        writeReport(dir.str().c_str(), facts("signal"), *scratch, nullptr, 0);
        // Reached only if the write survived the limit; the parent then sees a normal exit and
        // fails at WIFSIGNALED.
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_TRUE(listReports(dir.str()).empty());
    auto names = test::entriesOf(dir.str());
    // One entry must exist, which shows that the child had begun to write before it died.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0][0], '.') << names[0] << ": the unfinished write has a hidden name";
    EXPECT_EQ(removeUnfinished(dir.str()), 1);
    EXPECT_TRUE(test::entriesOf(dir.str()).empty());
}

}  // namespace
}  // namespace heist
