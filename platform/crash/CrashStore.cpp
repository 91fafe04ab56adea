/*
 * Turns crash report files into Report values and back, and lists, deletes and prints them.
 * Parsing is strict: the first fault refuses the whole report and is described in the error text.
 * readReport records the path that updateReport later needs, and updateReport edits the JSON found
 * on disk instead of writing out a Report, so keys unknown to this code survive. listReports also
 * returns files it could not parse, which is how pruning and clearing reach them.
 */
#include "platform/crash/CrashStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace heist::crash {

namespace {

constexpr const char* kFormat = "heist-crash-1";

/// Typed reads of optional keys; a key of the wrong type is a fault naming it.
struct Reader {
    // Both references must outlive the reader; each reader here is a local used within the
    // function that owns them.
    const json& j;
    std::string& error;
    std::string prefix;

    bool fail(const std::string& key, const char* expected) {
        // The first fault is kept and later ones are dropped. With the prefix "stack[2]." and the
        // key "line" the text begins "stack[2].line" in quotes.
        if (error.empty()) error = "\"" + prefix + key + "\" is not " + expected;
        return false;
    }
    bool string(const char* key, std::string& out) {
        auto it = j.find(key);
        // A missing or null key counts as success and leaves out as it was, so the default in
        // Report or Frame stands. The other typed reads follow the same rule.
        if (it == j.end() || it->is_null()) return true;
        if (!it->is_string()) return fail(key, "a string");
        out = it->get<std::string>();
        return true;
    }
    bool boolean(const char* key, bool& out) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return true;
        if (!it->is_boolean()) return fail(key, "true or false");
        out = it->get<bool>();
        return true;
    }
    // The JSON parser stores non-negative whole numbers as unsigned, so these are compared with
    // the maximum of T as 64-bit unsigned values, and negative ones go through the signed branch.
    // For an int, 3000000000 is above 2147483647 and is refused, while -1 passes through the
    // second branch. A number written as 1.0 is floating point and is refused as not whole.
    template <class T>
    bool integer(const char* key, T& out) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return true;
        if (it->is_number_unsigned()) {
            auto v = it->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
                return fail(key, "a whole number in range");
            out = static_cast<T>(v);
            return true;
        }
        if (!it->is_number_integer()) return fail(key, "a whole number");
        auto v = it->get<std::int64_t>();
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
            return fail(key, "a whole number in range");
        out = static_cast<T>(v);
        return true;
    }
    bool number(const char* key, double& out) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return true;
        // Whole numbers are accepted as well, so a game time written as 12 reads as 12.0.
        if (!it->is_number()) return fail(key, "a number");
        out = it->get<double>();
        return true;
    }
};

// The prefix is checked and skipped by hand because std::from_chars does not accept it in base 16.
// Comparing r.ptr with last refuses trailing characters, and a value over 64 bits fails through
// r.ec. "0x1233" gives 4659; "0x" alone is too short.
bool parseHexText(const std::string& text, std::uint64_t& out) {
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
    const char* first = text.data() + 2;
    const char* last = text.data() + text.size();
    auto r = std::from_chars(first, last, out, 16);
    return r.ec == std::errc() && r.ptr == last;
}

// Every key is optional, so an empty object gives an empty place. A frame keeps these keys beside
// its address, which is why parseStack passes the frame object itself, whereas each inlined call
// is an object of its own.
bool parsePlace(const json& j, SourcePlace& out, std::string& error, const std::string& where) {
    if (!j.is_object()) {
        error = "\"" + where + "\" is not an object";
        return false;
    }
    Reader r{j, error, where + "."};
    return r.string("function", out.function) && r.string("file", out.file) &&
           r.integer("line", out.line);
}

bool parseStack(const json& root, const char* key, std::vector<Frame>& out, std::string& error) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) return true;
    if (!it->is_array()) {
        error = std::string("\"") + key + "\" is not a list";
        return false;
    }
    // On a fault the frames read so far stay in out; parseReport then throws away the whole
    // Report.
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& f = (*it)[i];
        std::string where = std::string(key) + "[" + std::to_string(i) + "]";
        if (!f.is_object()) {
            error = "\"" + where + "\" is not an object";
            return false;
        }
        Frame frame;
        std::string address, offset;
        Reader r{f, error, where + "."};
        if (!r.string("address", address) || !r.string("module", frame.module) ||
            !r.string("offset", offset) || !parsePlace(f, frame.place, error, where))
            return false;
        // The address is required: a missing one leaves the text empty, which parseHexText
        // refuses. The offset may be missing and then stays 0.
        if (!parseHexText(address, frame.address)) {
            error = "\"" + where + ".address\" is not a hexadecimal address";
            return false;
        }
        if (!offset.empty() && !parseHexText(offset, frame.offset)) {
            error = "\"" + where + ".offset\" is not a hexadecimal offset";
            return false;
        }
        if (auto in = f.find("inlined"); in != f.end() && !in->is_null()) {
            if (!in->is_array()) {
                error = "\"" + where + ".inlined\" is not a list";
                return false;
            }
            for (std::size_t k = 0; k < in->size(); ++k) {
                SourcePlace p;
                if (!parsePlace((*in)[k], p, error, where + ".inlined[" + std::to_string(k) + "]"))
                    return false;
                frame.inlined.push_back(std::move(p));
            }
        }
        out.push_back(std::move(frame));
    }
    return true;
}

std::optional<json> parseJson(std::string_view text, std::string& error) {
    // The limit is tested here as well as in readFile because parseReport also takes text that did
    // not come from a file.
    if (text.size() > kMaxReportBytes) {
        error = "too large to be a crash report";
        return std::nullopt;
    }
    // The parser reports bad syntax by throwing; the exception is turned into error text here so
    // that callers deal with return values alone.
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::optional<std::string> readFile(const std::string& path, std::string& error) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot read: " + ec.message();
        return std::nullopt;
    }
    // The size is tested before reading, so an oversized file is not loaded into memory. A file of
    // exactly 16777216 bytes is still accepted.
    if (size > kMaxReportBytes) {
        error = "too large to be a crash report";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// "crash-1.json" passes, while ".crash-1.json.tmp", the form of name updateReport writes to first,
// does not. That keeps half-written files out of listReports.
bool isReportName(const std::string& name) {
    return name.size() > 5 && name[0] != '.' && name.rfind("crash-", 0) == 0 &&
           name.compare(name.size() - 5, 5, ".json") == 0;
}

json placeJson(const SourcePlace& p) {
    json j = json::object();
    if (!p.function.empty()) j["function"] = p.function;
    if (!p.file.empty()) j["file"] = p.file;
    if (p.line > 0) j["line"] = p.line;
    return j;
}

// Frames are matched by position, so stack must come from the same file in the same order. When
// the lengths differ, the extra frames on either side are left alone.
void storeSymbols(json& frames, const std::vector<Frame>& stack) {
    if (!frames.is_array()) return;
    for (std::size_t i = 0; i < frames.size() && i < stack.size(); ++i) {
        json& f = frames[i];
        const Frame& s = stack[i];
        if (!f.is_object()) continue;
        // Old symbol keys go first, since placeJson leaves out empty fields and a stale name or
        // line would otherwise remain beside the new ones.
        for (const char* key : {"function", "file", "line", "inlined"}) f.erase(key);
        json place = placeJson(s.place);
        for (auto it = place.begin(); it != place.end(); ++it) f[it.key()] = it.value();
        if (!s.inlined.empty()) {
            json list = json::array();
            for (const auto& p : s.inlined) list.push_back(placeJson(p));
            f["inlined"] = std::move(list);
        }
    }
}

std::string hex(std::uint64_t v) {
    // The longest text is 0x, 16 digits and the final zero byte, 19 bytes in all.
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string fixed(double v, int decimals) {
    char buf[64];
    // A huge value is cut at 63 characters instead of running past the buffer.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string describeKind(const Report& r) {
    if (r.kind == "signal") {
        std::string s = r.signalName.empty() ? "signal " + std::to_string(r.signal) : r.signalName;
        // Each test looks at the number, so at most one of them wraps the name. Signal 11 on
        // Linux, named SIGSEGV, with the code text "address not mapped" and address 0x0, gives
        // "segmentation fault (SIGSEGV), address not mapped, at address 0x0". Without a stored
        // name the brackets hold "signal 11".
        if (r.signal == SIGSEGV) s = "segmentation fault (" + s + ")";
        if (r.signal == SIGABRT) s = "abort (" + s + ")";
        if (r.signal == SIGBUS) s = "bus error (" + s + ")";
        if (r.signal == SIGILL) s = "illegal instruction (" + s + ")";
        if (r.signal == SIGFPE) s = "floating-point exception (" + s + ")";
        if (!r.signalCodeText.empty()) s += ", " + r.signalCodeText;
        if (!r.faultAddress.empty()) s += ", at address " + r.faultAddress;
        return s;
    }
    std::string s = r.kind;
    if (!r.exceptionType.empty()) s += ": " + r.exceptionType;
    if (!r.message.empty()) s += ": " + r.message;
    return s;
}

std::string baseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Function names as a reader writes them: the standard library's string types by their
/// usual names.
std::string readable(std::string name) {
    static const std::pair<std::string_view, std::string_view> kShort[] = {
        {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >",
         "std::string"},
        {"std::basic_string_view<char, std::char_traits<char> >", "std::string_view"},
    };
    // Each replacement is shorter than the text it replaces and does not contain it, so the search
    // from the start of the name comes to an end. The patterns must match exactly, including the
    // space before the last angle bracket.
    for (const auto& [from, to] : kShort)
        for (std::size_t at; (at = name.find(from)) != std::string::npos;)
            name.replace(at, from.size(), to);
    return name;
}

void formatStack(std::ostringstream& os, const std::vector<Frame>& stack) {
    if (stack.empty()) {
        os << "  (no frames)\n";
        return;
    }
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const Frame& f = stack[i];
        // A frame with a module prints like "heist +0x1233", which stays meaningful when the
        // module is loaded elsewhere in another run; without a module the absolute address is all
        // there is.
        std::string raw =
            f.module.empty() ? hex(f.address) : baseName(f.module) + " +" + hex(f.offset);
        // One space fewer from frame 10 on keeps the text lined up through frame 99.
        os << "  #" << i << (i < 10 ? "  " : " ");
        // Inlined calls are stored innermost first, so they print before the function that
        // contains them, and the raw location ends the last line of the frame.
        for (const auto& in : f.inlined) {
            os << (in.function.empty() ? "??" : readable(in.function));
            if (!in.file.empty()) os << " at " << in.file << ":" << in.line;
            os << " (inlined)\n      ";
        }
        if (!f.place.function.empty()) {
            os << readable(f.place.function);
            if (!f.place.file.empty()) os << " at " << f.place.file << ":" << f.place.line;
            os << "  [" << raw << "]\n";
        } else {
            os << raw << "\n";
        }
    }
}

}  // namespace

std::optional<Report> parseReport(std::string_view text, std::string& error) {
    // Reader::fail keeps text that is already there, so an old message from the caller has to be
    // cleared first.
    error.clear();
    auto parsed = parseJson(text, error);
    if (!parsed) return std::nullopt;
    const json& j = *parsed;
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    auto format = j.find("format");
    if (format == j.end() || !format->is_string() || format->get<std::string>() != kFormat) {
        error = std::string("not a crash report (\"format\" is not \"") + kFormat + "\")";
        return std::nullopt;
    }
    Report r;
    Reader top{j, error, ""};
    // The chain stops at the first read that fails, so the error names the earliest fault in this
    // order, not in the file's order.
    bool ok = top.string("kind", r.kind) && top.boolean("closedGame", r.closedGame) &&
              top.integer("time", r.time) && top.string("timeText", r.timeText) &&
              top.integer("pid", r.pid) && top.string("scene", r.scene) &&
              top.number("gameTime", r.gameTime) && top.integer("frame", r.frame) &&
              top.string("thread", r.thread) && top.string("where", r.where) &&
              top.string("context", r.context) && top.boolean("symbolised", r.symbolised) &&
              top.boolean("announced", r.announced) && top.boolean("uploaded", r.uploaded);
    // A missing, null or empty kind all arrive here as an empty string.
    if (ok && r.kind.empty()) {
        error = "\"kind\" is missing";
        ok = false;
    }
    for (const char* key : {"build", "signal", "exception"}) {
        if (!ok) break;
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) continue;
        if (!it->is_object()) {
            error = std::string("\"") + key + "\" is not an object";
            ok = false;
            break;
        }
        // The prefix makes a fault in a nested object read as "signal.number", which tells it
        // apart from a top-level key.
        Reader sub{*it, error, std::string(key) + "."};
        if (std::strcmp(key, "build") == 0)
            ok = sub.string("type", r.buildType) && sub.string("compiler", r.compiler) &&
                 sub.boolean("sanitized", r.sanitized) && sub.string("buildId", r.buildId) &&
                 sub.string("executable", r.executable);
        else if (std::strcmp(key, "signal") == 0)
            ok = sub.integer("number", r.signal) && sub.string("name", r.signalName) &&
                 sub.integer("code", r.signalCode) && sub.string("codeText", r.signalCodeText) &&
                 sub.string("address", r.faultAddress);
        else
            ok = sub.string("type", r.exceptionType) && sub.string("message", r.message);
    }
    ok = ok && parseStack(j, "stack", r.stack, error) &&
         parseStack(j, "mainThreadStack", r.mainThreadStack, error);
    if (ok) {
        if (auto it = j.find("log"); it != j.end() && !it->is_null()) {
            if (!it->is_array()) {
                error = "\"log\" is not a list";
                ok = false;
            } else {
                for (const auto& line : *it) {
                    if (!line.is_string()) {
                        error = "\"log\" holds something other than text";
                        ok = false;
                        break;
                    }
                    r.log.push_back(line.get<std::string>());
                }
            }
        }
    }
    if (!ok) return std::nullopt;
    return r;
}

std::optional<Report> readReport(const std::string& path, std::string& error) {
    auto text = readFile(path, error);
    if (!text) return std::nullopt;
    auto r = parseReport(*text, error);
    // parseReport sees text alone and leaves the path empty; without this line updateReport would
    // have no file to write to.
    if (r) r->path = path;
    return r;
}

std::optional<std::string> reportText(const std::string& path, std::string& error) {
    return readFile(path, error);
}

bool updateReport(const Report& report, std::string& error) {
    auto text = readFile(report.path, error);
    if (!text) return false;
    auto parsed = parseJson(*text, error);
    if (!parsed || !parsed->is_object()) {
        // parseJson sets the error when it fails, so valid JSON that is not an object gets its
        // message here, provided the caller passed in an empty string.
        if (error.empty()) error = "not a JSON object";
        return false;
    }
    json& j = *parsed;
    j["announced"] = report.announced;
    j["uploaded"] = report.uploaded;
    // This flag is set but not taken back: a report that is not symbolised leaves the key and the
    // frames on disk as they are.
    if (report.symbolised) {
        j["symbolised"] = true;
        if (auto it = j.find("stack"); it != j.end()) storeSymbols(*it, report.stack);
        if (auto it = j.find("mainThreadStack"); it != j.end())
            storeSymbols(*it, report.mainThreadStack);
    }
    // With the replace handler, bytes that are not valid UTF-8, possible in symbol or file names,
    // become replacement characters; the default handler would throw.
    std::string out = j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    fs::path final(report.path);
    // The temporary file sits in the same directory so that the rename stays within one file
    // system. For crash-1.json it is .crash-1.json.tmp, a name that listReports skips and
    // removeUnfinished deletes.
    fs::path temp = final.parent_path() / ("." + final.filename().string() + ".tmp");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (done < out.size()) {
        // A write may take fewer bytes than asked, so the loop goes on from done, and an
        // interrupted call is repeated.
        ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The error number is saved at once because the close and unlink that follow can change errno.
    int err = ok ? 0 : errno;
    // The data is flushed before the rename; otherwise a power loss could leave the final name on
    // a file whose contents had not reached the disk.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    // The descriptor is closed after a failure too, but an earlier error keeps its place as the
    // one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    // The rename replaces the old file in one step, so a reader finds either the old report or the
    // new one. If any step fails, the old report stays and the temporary file is deleted.
    if (ok && ::rename(temp.c_str(), final.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = "cannot write " + final.string() + ": " + std::strerror(err);
    }
    return ok;
}

std::vector<ReportEntry> listReports(const std::string& crashDir) {
    std::vector<ReportEntry> out;
    std::error_code ec;
    // With an error code passed in, a directory that cannot be opened gives an empty list and no
    // exception.
    for (const auto& e : fs::directory_iterator(crashDir, ec)) {
        std::string name = e.path().filename().string();
        if (!isReportName(name) || !e.is_regular_file(ec)) continue;
        ReportEntry entry;
        entry.path = e.path().string();
        entry.report = readReport(entry.path, entry.error);
        out.push_back(std::move(entry));
    }
    std::sort(out.begin(), out.end(), [](const ReportEntry& a, const ReportEntry& b) {
        // A file that could not be parsed counts as time 0 and so sorts behind dated reports,
        // which makes it among the first that pruneReports deletes. Equal times fall back to the
        // path in descending order: a name ending in 0002 comes before an otherwise equal one
        // ending in 0001.
        long long ta = a.report ? a.report->time : 0, tb = b.report ? b.report->time : 0;
        if (ta != tb) return ta > tb;
        return a.path > b.path;
    });
    return out;
}

int removeUnfinished(const std::string& crashDir) {
    int n = 0;
    std::error_code ec;
    // Names are collected first and deleted afterwards, so the directory does not change while it
    // is being walked. This must not run during an updateReport call, whose temporary file it
    // would delete.
    std::vector<fs::path> doomed;
    for (const auto& e : fs::directory_iterator(crashDir, ec)) {
        std::string name = e.path().filename().string();
        if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0)
            doomed.push_back(e.path());
    }
    for (const auto& p : doomed)
        if (fs::remove(p, ec)) ++n;
    return n;
}

int clearReports(const std::string& crashDir) {
    removeUnfinished(crashDir);
    int n = 0;
    std::error_code ec;
    // Files that could not be parsed are deleted and counted too; the unfinished writes removed
    // above are not in the count.
    for (const auto& entry : listReports(crashDir))
        if (fs::remove(entry.path, ec)) ++n;
    return n;
}

void pruneReports(const std::string& crashDir, std::size_t keep) {
    auto all = listReports(crashDir);
    std::error_code ec;
    // With 52 reports and a keep of 50, the entries at 50 and 51 go. When there are no more than
    // keep, the loop does not run.
    for (std::size_t i = keep; i < all.size(); ++i) fs::remove(all[i].path, ec);
}

std::string summarizeReport(const Report& r) {
    std::string s = r.timeText.empty() ? "(no time)" : r.timeText;
    s += "  " + describeKind(r);
    // Without a scene the game time is left out as well. Scene menu at 12.345 gives "(scene menu,
    // 12.3 s)".
    if (!r.scene.empty()) s += "  (scene " + r.scene + ", " + fixed(r.gameTime, 1) + " s)";
    return s;
}

std::string formatReport(const Report& r) {
    std::ostringstream os;
    os << "What:    " << describeKind(r) << "\n";
    os << "         " << (r.closedGame ? "the game closed" : "the game went on") << "\n";
    if (!r.where.empty()) os << "Where:   " << r.where << "\n";
    if (!r.context.empty()) os << "Context: " << r.context << "\n";
    os << "When:    " << (r.timeText.empty() ? "?" : r.timeText) << ", process " << r.pid << "\n";
    os << "Build:   " << (r.buildType.empty() ? "?" : r.buildType) << ", " << r.compiler
       << (r.sanitized ? ", sanitizers" : "") << ", build id "
       << (r.buildId.empty() ? "none" : r.buildId) << "\n";
    os << "Game:    scene " << (r.scene.empty() ? "(none)" : r.scene) << ", game time "
       << fixed(r.gameTime, 3) << " s, frame " << r.frame << "\n";
    os << "Thread:  " << (r.thread.empty() ? "main" : r.thread) << "\n";
    os << "File:    " << r.path << "\n";
    os << "\nStack of the " << (r.thread.empty() ? "main" : r.thread) << " thread"
       << (r.symbolised ? "" : " (not symbolised)") << ":\n";
    formatStack(os, r.stack);
    // A missing mainThreadStack parses to an empty list, so its heading is left out, whereas the
    // first stack is printed even when it has no frames.
    if (!r.mainThreadStack.empty()) {
        os << "\nStack of the main thread:\n";
        formatStack(os, r.mainThreadStack);
    }
    os << "\nLog (last " << r.log.size() << " lines):\n";
    for (const auto& line : r.log) os << "  " << line << "\n";
    return os.str();
}

}  // namespace heist::crash
