/*
 * Runs the `heist settings` subcommands against the settings file and turns each outcome into text
 * and an exit code. The word count picks a branch, and anything that fits none falls through to
 * the usage errors at the end. `list` and `get` load the file through the read-only path and stop
 * if the store reports damage. `set` checks the value's syntax and then its type against the
 * game's before it opens the store for writing, so a refused value never touches the disk. Results
 * go to `out` and complaints to `err`, which keeps piped output free of messages.
 */
#include "platform/store/SettingsCommand.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <span>
#include <system_error>

#include "platform/store/SqliteSettingsStore.h"

namespace heist {

namespace {

constexpr const char* kUsage =
    "usage: heist settings list\n"
    "       heist settings get KEY\n"
    "       heist settings set KEY int|float|string VALUE\n";

std::string formatValue(const SettingsStore::Stored& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, *f);  // shortest form that reads back
        // to_chars writes no terminating NUL, so the end pointer it returns sets the length.
        return std::string(buf, res.ptr);
    }
    return std::get<std::string>(value);
}

// Doubling the backslash keeps the output unambiguous: a real tab becomes \t, while a backslash
// followed by the letter t becomes \\t.
std::string escapeField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

/// Parses `text` as a value of `type`; on failure `problem` says why.
std::optional<SettingsStore::Stored> parseValue(std::string_view type, const std::string& text,
                                                std::string& problem) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Any text is a valid string, the empty one included.
    if (type == "string") return SettingsStore::Stored(text);
    if (type == "int") {
        int v = 0;
        const auto [ptr, ec] = std::from_chars(first, last, v);
        // from_chars skips no leading spaces and takes no plus sign, so " 5" and "+5" are not
        // ints. "2147483648" lands here, while "12x" parses as 12 but stops short of `last` and is
        // refused below.
        if (ec == std::errc::result_out_of_range) {
            problem = "'" + text + "' is out of range for int";
        } else if (ec != std::errc() || ptr != last || text.empty()) {
            problem = "'" + text + "' is not an int";
        } else {
            return SettingsStore::Stored(v);
        }
        return std::nullopt;
    }
    if (type == "float") {
        float v = 0.f;
        const auto [ptr, ec] = std::from_chars(first, last, v);
        if (ec == std::errc::result_out_of_range) {
            problem = "'" + text + "' is out of range for float";
        } else if (ec != std::errc() || ptr != last || text.empty()) {
            // from_chars accepts "inf" and "nan" as floats, so they pass the checks above and need
            // this one.
            problem = "'" + text + "' is not a float";
        } else if (!std::isfinite(v)) {
            problem = "'" + text + "' is not a finite float";
        } else {
            return SettingsStore::Stored(v);
        }
        return std::nullopt;
    }
    problem = "unknown type '" + std::string(type) + "' (expected int, float or string)";
    return std::nullopt;
}

// An empty `dataDir` gives the relative path "settings.db".
std::string storePath(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "settings.db").string();
}

}  // namespace

int runSettingsCommand(const std::vector<std::string>& allArgs, const std::string& dataDir,
                       std::ostream& out, std::ostream& err, const SettingsKeyType& keyType) {
    std::span<const std::string> args(allArgs);
    if (!args.empty() && args.front() == "settings") args = args.subspan(1);
    if (args.empty()) {
        err << "heist settings: missing subcommand\n" << kUsage;
        return 2;
    }
    const std::string& sub = args[0];

    // Looking never changes the save: a damaged file stays where it is for a closer look.
    auto unreadable = [&err](const SqliteSettingsStore& store) {
        // A file that does not exist counts as undamaged: `list` then prints nothing and returns
        // 0, and `get` reports a missing key.
        if (store.damage().empty()) return false;
        err << "heist settings: " << store.path() << ": " << store.damage()
            << "; it was left as it is (a game run or `heist settings set` moves it aside)\n";
        return true;
    };
    // The counts include the subcommand itself, so `get KEY` is 2 and `set KEY TYPE VALUE` is 4.
    if (sub == "list" && args.size() == 1) {
        auto store = SqliteSettingsStore::openForReading(storePath(dataDir));
        if (unreadable(*store)) return 1;
        for (const auto& entry : store->list()) {
            out << escapeField(entry.key) << '\t' << SqliteSettingsStore::typeName(entry.value)
                << '\t' << escapeField(formatValue(entry.value)) << '\n';
        }
        return 0;
    }
    if (sub == "get" && args.size() == 2) {
        auto store = SqliteSettingsStore::openForReading(storePath(dataDir));
        if (unreadable(*store)) return 1;
        const auto value = store->find(args[1]);
        if (!value) {
            err << "heist settings: no setting '" << args[1] << "'\n";
            return 1;
        }
        out << formatValue(*value) << '\n';
        return 0;
    }
    if (sub == "set" && args.size() == 4) {
        std::string problem;
        const auto value = parseValue(args[2], args[3], problem);
        if (!value) {
            err << "heist settings: cannot set '" << args[1] << "': " << problem << '\n';
            return 2;
        }
        // Calling an empty std::function throws, so without a `keyType` the check is skipped and
        // every key takes any type.
        if (keyType)
            if (const auto expected = keyType(args[1]); expected && *expected != args[2]) {
                auto a = [](std::string_view t) { return t == "int" ? "an " : "a "; };
                err << "heist settings: cannot set '" << args[1] << "': the game keeps it as "
                    << a(*expected) << *expected << ", not " << a(args[2]) << args[2] << '\n';
                return 2;
            }
        // Opening for writing can create the file or move a damaged one aside. It still returns a
        // store when that fails, and the failure shows up as `put` returning false with the reason
        // in `lastError`.
        auto store = SqliteSettingsStore::open(storePath(dataDir));
        if (!store->put(args[1], *value)) {
            err << "heist settings: could not save '" << args[1] << "' to " << store->path() << ": "
                << store->lastError() << '\n';
            return 1;
        }
        return 0;
    }

    // A known subcommand gets here only with the wrong number of words, such as `get` without a
    // key.
    if (sub == "list" || sub == "get" || sub == "set") {
        err << "heist settings " << sub << ": wrong number of arguments\n" << kUsage;
    } else {
        err << "heist settings: unknown subcommand '" << sub << "'\n" << kUsage;
    }
    return 2;
}

}  // namespace heist
