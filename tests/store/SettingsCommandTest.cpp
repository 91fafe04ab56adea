#include <gtest/gtest.h>

#include <sstream>

#include "StoreTestSupport.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsCommand.h"

namespace heist {
namespace {

// One session at a prompt: each command opens the file afresh, so later lines also check
// what earlier ones saved (and that rejected ones saved nothing).
struct Step {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string errHas;  // expected part of the error output ("" = none at all)
};

TEST(SettingsCommand, Session) {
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
    LogCapture log;
    for (const auto& s : steps) {
        std::string shown;
        for (const auto& a : s.args) shown += " [" + a + "]";
        std::ostringstream out, err;
        EXPECT_EQ(runSettingsCommand(s.args, dir.path().string(), out, err), s.code) << shown;
        EXPECT_EQ(out.str(), s.out) << shown;
        if (s.errHas.empty()) {
            EXPECT_EQ(err.str(), "") << shown;
        } else {
            EXPECT_NE(err.str().find(s.errHas), std::string::npos)
                << shown << " gave: " << err.str();
        }
    }
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace heist
