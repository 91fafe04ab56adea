/*
 * Runs the settings command in-process on argument lists and checks three results: the returned
 * code, the normal output and the error text. The tests pass a temporary directory rather than a
 * file path, and the command finds the save inside it. State passes between calls through that
 * directory alone, so rows in a table depend on the rows above them. The same calls are made with
 * and without a function that fixes the type of known keys, and lastly on a damaged save, where
 * reading and changing must behave differently.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsCommand.h"

namespace heist {
namespace {

// One session at a prompt: each command opens the file afresh, so later lines also check
// what earlier ones saved (and that rejected ones saved nothing).
struct Step {
    // Arguments after the program name; a leading "settings" word is also accepted, as the row
    // that gets "lives" shows.
    std::vector<std::string> args;
    // 0 means done, 1 that a well-formed command could not be met (such as a missing key), and 2
    // that the arguments themselves were refused.
    int code;
    // Compared exactly, so the closing newline counts and a refused command must print nothing
    // here.
    std::string out;
    std::string errHas;  // expected part of the error output ("" = none at all)
};

TEST(SettingsCommand, Session) {
    // Row order matters. "list" sorts by key and escapes tabs, newlines and backslashes so that
    // each setting stays on one line, while "get" prints the raw value plus one newline. The
    // refused sets of "lives" are followed by a get that still gives -3. After that a set to
    // string succeeds, because without a key-type function a key may change its type.
    const std::vector<Step> steps = {
        {{"list"}, 0, "", ""},
        {{"set", "volume", "float", "0.8"}, 0, "", ""},
        {{"set", "crew name", "string", "Night Owls"}, 0, "", ""},
        {{"set", "lives", "int", "-3"}, 0, "", ""},
        {{"set", "odd\tkey", "string", "two\nlines\\"}, 0, "", ""},
        {{"set", "blank", "string", ""}, 0, "", ""},
        {{"list"},
         0,
         "blank\tstring\t\n"
         "crew name\tstring\tNight Owls\n"
         "lives\tint\t-3\n"
         "odd\\tkey\tstring\ttwo\\nlines\\\\\n"
         "volume\tfloat\t0.8\n",
         ""},
        {{"get", "volume"}, 0, "0.8\n", ""},
        {{"get", "crew name"}, 0, "Night Owls\n", ""},
        {{"get", "odd\tkey"}, 0, "two\nlines\\\n", ""},
        {{"settings", "get", "lives"}, 0, "-3\n", ""},
        {{"get", "missing"}, 1, "", "no setting 'missing'"},
        {{"set", "lives", "int", "abc"}, 2, "", "'abc' is not an int"},
        {{"set", "lives", "int", "3.5"}, 2, "", "'3.5' is not an int"},
        {{"set", "lives", "int", " 3"}, 2, "", "is not an int"},
        {{"set", "lives", "int", ""}, 2, "", "is not an int"},
        {{"set", "lives", "int", "99999999999"}, 2, "", "out of range for int"},
        {{"set", "volume", "float", "loud"}, 2, "", "'loud' is not a float"},
        {{"set", "volume", "float", "1e999"}, 2, "", "out of range for float"},
        {{"set", "volume", "float", "nan"}, 2, "", "'nan' is not a finite float"},
        {{"set", "volume", "float", "inf"}, 2, "", "'inf' is not a finite float"},
        {{"set", "volume", "float", "-infinity"}, 2, "", "is not a finite float"},
        {{"set", "lives", "bool", "1"}, 2, "", "unknown type 'bool'"},
        {{"set", "lives", "int"}, 2, "", "usage:"},
        {{"set", "lives", "int", "1", "2"}, 2, "", "usage:"},
        {{"get"}, 2, "", "usage:"},
        {{"list", "all"}, 2, "", "usage:"},
        {{"frobnicate"}, 2, "", "unknown subcommand 'frobnicate'"},
        {{}, 2, "", "usage:"},
        {{"get", "lives"}, 0, "-3\n", ""},
        {{"set", "lives", "string", "many"}, 0, "", ""},
        {{"get", "lives"}, 0, "many\n", ""},
    };
    test::TempDir dir;
    // Spans the whole session: even refused commands must report through the error stream and
    // leave the log empty.
    LogCapture log;
    for (const auto& s : steps) {
        std::string shown;
        // Brackets keep empty arguments and inner spaces visible in a failure, for example " [set]
        // [blank] [string] []".
        for (const auto& a : s.args) shown += " [" + a + "]";
        std::ostringstream out, err;
        EXPECT_EQ(runSettingsCommand(s.args, dir.path().string(), out, err), s.code) << shown;
        EXPECT_EQ(out.str(), s.out) << shown;
        // The empty case needs its own branch, because searching for "" succeeds in every string
        // and would accept unexpected error output.
        if (s.errHas.empty()) {
            EXPECT_EQ(err.str(), "") << shown;
        } else {
            EXPECT_NE(err.str().find(s.errHas), std::string::npos)
                << shown << " gave: " << err.str();
        }
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(SettingsCommand, KeysTheGameKnowsTakeOnlyTheirType) {
    // Gives the fixed type of a key, or nullopt for a key that may hold any type, which is why
    // "Anything" can be a string.
    const SettingsKeyType game = [](std::string_view key) -> std::optional<std::string_view> {
        if (key == "Coins") return "int";
        if (key == "Vol") return "float";
        return std::nullopt;
    };
    struct Case {
        std::vector<std::string> args;
        int code;
        // An empty string is found in any output, so for the accepted rows the return code and the
        // final listing carry the check.
        const char* errHas;
    };
    const Case cases[] = {
        {{"set", "Coins", "string", "lots"},
         2,
         "cannot set 'Coins': the game keeps it as an int, not a string"},
        {{"set", "Coins", "float", "1.5"}, 2, "keeps it as an int, not a float"},
        {{"set", "Vol", "int", "1"},
         2,
         "cannot set 'Vol': the game keeps it as a float, not an int"},
        {{"set", "Coins", "int", "5"}, 0, ""},
        {{"set", "Vol", "float", "0.5"}, 0, ""},
        {{"set", "Anything", "string", "free"}, 0, ""},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(runSettingsCommand(c.args, dir.path().string(), out, err, game), c.code)
            << c.args[1];
        EXPECT_NE(err.str().find(c.errHas), std::string::npos) << err.str();
    }
    // The listing shows that each accepted value was stored under the type it was set with.
    std::ostringstream out, err;
    runSettingsCommand({"list"}, dir.path().string(), out, err, game);
    EXPECT_EQ(out.str(), "Anything\tstring\tfree\nCoins\tint\t5\nVol\tfloat\t0.5\n");
}

TEST(SettingsCommand, LookingAtADamagedSaveLeavesItWhereItIs) {
    test::TempDir dir;
    const std::string path = dir.file("settings.db");
    test::writeFile(path, std::string(5000, 't'));
    test::writeFile(path + "-wal", std::string(3000, 'w'));
    // Taken before the first command, so a moved file or a newly created journal shows up as a
    // difference.
    const auto before = dir.entries("");
    LogCapture log;
    // "get" also returns 1 for a missing key, so the error text is what tells damage apart from
    // absence.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, std::vector<std::string>{"get", "coins"}}) {
        std::ostringstream out, err;
        EXPECT_EQ(runSettingsCommand(args, dir.path().string(), out, err), 1) << args[0];
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find(path + ": it is damaged"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("it was left as it is"), std::string::npos) << err.str();
        EXPECT_EQ(dir.entries(""), before) << "looking changed the directory";
        // The listing compares names; reading both files back also catches a rewrite in place.
        EXPECT_EQ(test::readFile(path), std::string(5000, 't'));
        EXPECT_EQ(test::readFile(path + "-wal"), std::string(3000, 'w'));
    }
    // Changing it is what moves the damaged file aside.
    std::ostringstream out, err;
    EXPECT_EQ(runSettingsCommand({"set", "coins", "int", "3"}, dir.path().string(), out, err), 0);
    // Two entries, because the database and its -wal file are moved together.
    EXPECT_EQ(dir.entries("settings.db.corrupt-").size(), 2u);
}

}  // namespace
}  // namespace heist
