#pragma once
// The crash reports on disk: one JSON file each in <data dir>/crashes/, named
// crash-YYYYMMDD-HHMMSS-<pid>-<nnnn>.json (UTC). Files whose names start with a dot are writes
// that never finished and are never read as reports.
//
// A report, as ReportWriter writes it (keys in this order; "signal", "exception", "where",
// "context" and "mainThreadStack" only when they apply):
//
//   {"format": "heist-crash-1", "kind": "signal", "closedGame": true,
//    "time": 1718000000, "timeText": "2024-06-10 06:13:20 UTC", "pid": 4242,
//    "build": {"type": "Release", "compiler": "GCC 12.2.0", "sanitized": false,
//              "buildId": "9f3c...", "executable": "/path/heist"},
//    "scene": "menu", "gameTime": 12.345, "frame": 740, "thread": "main",
//    "signal": {"number": 11, "name": "SIGSEGV", "code": 1, "codeText": "address not mapped",
//               "address": "0x0"},
//    "exception": {"type": "std::runtime_error", "message": "..."},
//    "where": "hook call ...", "context": "NotifyClicked",
//    "stack": [{"address": "0x55d0c8a01234", "module": "/path/heist", "offset": "0x1233"}],
//    "mainThreadStack": [...],
//    "log": ["[   12.345] info      ..."],
//    "announced": false, "uploaded": false}
//
// Later starts add "symbolised": true and, to each frame they could name, "function", "file",
// "line" and "inlined" (calls inlined into that frame, innermost first).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace heist::crash {

struct SourcePlace {
    std::string function;
    std::string file;
    int line = 0;
};

struct Frame {
    std::uint64_t address = 0;
    std::string module;        ///< empty when the address is in no file-backed mapping
    std::uint64_t offset = 0;  ///< from the module's load address, the byte looked up
    SourcePlace place;         ///< empty until symbolised
    std::vector<SourcePlace> inlined;
};

struct Report {
    std::string path;  ///< the file it was read from
    std::string kind;
    bool closedGame = false;
    long long time = 0;  ///< unix seconds
    std::string timeText;
    long long pid = 0;
    std::string buildType, compiler, buildId, executable;
    bool sanitized = false;
    std::string scene;
    double gameTime = 0;
    long long frame = 0;
    std::string thread;
    int signal = 0;
    int signalCode = 0;
    std::string signalName, signalCodeText, faultAddress;
    std::string exceptionType, message, where, context;
    std::vector<Frame> stack, mainThreadStack;
    std::vector<std::string> log;
    bool symbolised = false, announced = false, uploaded = false;
};

/// Files larger than this are not reports.
constexpr std::size_t kMaxReportBytes = std::size_t{16} * 1024 * 1024;

/// Reads a report from its text. Nothing, with `error` naming what is wrong, when the text is
/// not a whole report of this format.
std::optional<Report> parseReport(std::string_view text, std::string& error);
/// Reads a report file.
std::optional<Report> readReport(const std::string& path, std::string& error);

/// Writes the flags ("announced", "uploaded", "symbolised") and the frames' symbols of
/// `report` back into its file, keeping every other key. The file is replaced whole (a
/// temporary name, then renamed). False with `error` when it cannot be.
bool updateReport(const Report& report, std::string& error);

struct ReportEntry {
    std::string path;
    std::optional<Report> report;  ///< nothing when the file cannot be read
    std::string error;             ///< why not
};
/// Every report in `crashDir`, newest first (by time, then by name).
std::vector<ReportEntry> listReports(const std::string& crashDir);
/// Deletes the temporary files of writes that never finished; returns how many.
int removeUnfinished(const std::string& crashDir);
/// Deletes every report (and unfinished write); returns how many reports.
int clearReports(const std::string& crashDir);
/// Deletes the oldest reports beyond `keep`.
void pruneReports(const std::string& crashDir, std::size_t keep);

/// One line: "<time>  <kind and reason>  scene <scene>, <game time> s".
std::string summarizeReport(const Report& report);
/// The whole report for a developer: what happened, build, game, stacks (named where
/// symbolised), then the log.
std::string formatReport(const Report& report);
/// The report's JSON text as it is on disk (for uploads).
std::optional<std::string> reportText(const std::string& path, std::string& error);

}  // namespace heist::crash
