/*
 * Runs the crash report subcommands: it separates the data directory option from the other words,
 * then picks a branch by verb and word count. Results go to out and errors to err. The return
 * value is the exit status: 0 for success, 1 for a report that cannot be read, 2 for bad usage or
 * a number not in the list.
 */
#include "platform/crash/CrashCommand.h"

#include <charconv>
#include <filesystem>

#include "platform/crash/CrashStore.h"
#include "platform/crash/Symbolizer.h"

namespace fs = std::filesystem;

namespace heist {

namespace {
constexpr int kBadUsage = 2;

int usage(std::ostream& err) {
    err << "usage: heist crashes list|show [N]|clear [--data-dir DIR]\n";
    return kBadUsage;
}
}  // namespace

int runCrashesCommand(const std::vector<std::string>& argsIn, const std::string& defaultDataDir,
                      std::ostream& out, std::ostream& err) {
    std::vector<std::string> args;
    std::string dataDir = defaultDataDir;
    // The option may stand anywhere, and the last one wins. For "show --data-dir d 2", args
    // becomes "show" and "2" while dataDir becomes "d".
    for (std::size_t i = 0; i < argsIn.size(); ++i) {
        if (argsIn[i] == "--data-dir") {
            if (i + 1 >= argsIn.size()) {
                err << "heist: --data-dir needs a value\n";
                return kBadUsage;
            }
            // The increment consumes the value, so it is not also taken as a verb or number.
            dataDir = argsIn[++i];
        } else {
            args.push_back(argsIn[i]);
        }
    }
    if (args.empty()) return usage(err);
    const std::string dir = (fs::path(dataDir) / "crashes").string();
    const std::string& verb = args[0];

    if (verb == "list" && args.size() == 1) {
        auto entries = crash::listReports(dir);
        if (entries.empty()) {
            out << "no crash reports in " << dir << "\n";
            return 0;
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            // Numbers start at 1 and unreadable reports keep theirs, so what is printed here
            // matches what show accepts.
            out << (i + 1) << "  ";
            if (e.report)
                out << crash::summarizeReport(*e.report) << "\n";
            else
                out << "(unreadable) " << fs::path(e.path).filename().string() << ": " << e.error
                    << "\n";
        }
        return 0;
    }
    if (verb == "show" && args.size() <= 2) {
        // Without a number, show takes the first entry, the newest.
        long number = 1;
        if (args.size() == 2) {
            const std::string& n = args[1];
            auto r = std::from_chars(n.data(), n.data() + n.size(), number);
            // Rejects "2x", "0" and "-1". Requiring at least 1 also keeps the later cast to size_t
            // and the subtraction of 1 from wrapping.
            if (r.ec != std::errc() || r.ptr != n.data() + n.size() || number < 1) {
                err << "heist: crashes show needs a report number from the list (1 is the "
                       "newest), not '"
                    << n << "'\n";
                return kBadUsage;
            }
        }
        auto entries = crash::listReports(dir);
        // The directory is listed afresh, so the number refers to its present contents. An empty
        // one ends here even with the default, as 1 > 0.
        if (static_cast<std::size_t>(number) > entries.size()) {
            err << "heist: there is no crash report " << number << " (" << entries.size() << " in "
                << dir << ")\n";
            return kBadUsage;
        }
        auto& e = entries[static_cast<std::size_t>(number - 1)];
        if (!e.report) {
            err << "heist: " << e.path << ": " << e.error << "\n";
            return 1;
        }
        crash::Report& report = *e.report;
        std::string note;
        // Symbolising happens on first view and the result is written back, so a later show can
        // skip it. Failure of either step becomes a note and the report is still printed.
        if (!report.symbolised) {
            std::string why, error;
            if (crash::symbolise(report, why)) {
                if (!crash::updateReport(report, error)) note = "(not saved: " + error + ")";
            } else {
                note = why;
            }
        }
        out << "Crash report " << number << " of " << entries.size() << "\n";
        if (!note.empty()) out << "Note:    " << note << "\n";
        out << crash::formatReport(report);
        return 0;
    }
    if (verb == "clear" && args.size() == 1) {
        int n = crash::clearReports(dir);
        out << "removed " << n << " crash report" << (n == 1 ? "" : "s") << " from " << dir << "\n";
        return 0;
    }
    // Unknown verbs land here, as do known ones with too many words, such as "list 3".
    return usage(err);
}

}  // namespace heist
