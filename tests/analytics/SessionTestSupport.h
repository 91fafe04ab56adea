#pragma once
// A scripted play session of the real game (the heist command, headless) and its funnel
// report, for the tests of `heist analytics report`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace heist::test {

struct Outcome {
    int code = -1;
    std::string output;  // stdout and stderr together
};

inline Outcome heist(const std::string& args) {
    Outcome r;
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ALSOFT_DRIVERS=null ") +
                            HEIST_BINARY + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

/// From the consent panel: mission 0 won, next, mission 1 won, next, mission 2 lost at time-up
/// (run with --seconds 100).
/// The gameplay scene has no binding of the time-up report yet: the script's call stands in
/// for it, after the countdown's own failure report.
inline constexpr const char* kTwoWinsAndATimeUp =
    "1 click Canvas/SafeArea/PolicyPanel/Accept\n"
    "5 click Canvas/SafeArea/MainMenu/Play\n"
    "6 click Canvas/SafeArea/LevelSelection/Missions/Mission0\n"
    "13 click Canvas/ObjectiveDialog/StartButton\n"
    "20 call Gameplay GameplayScript_Handler.levelFail_CompleteStatusEvent true\n"
    "26 click Canvas/CompleteScreen/NextButton\n"
    "45 call Gameplay GameplayScript_Handler.levelFail_CompleteStatusEvent true\n"
    "51 click Canvas/CompleteScreen/NextButton\n"
    "58 click Canvas/ObjectiveDialog/StartButton\n"
    "59 timescale 30\n"
    "80 call Analytics analytics.TimesUpLvlFail\n"
    "82 quit\n";

/// The report's lines for missions 0 to 2 and the total after kTwoWinsAndATimeUp: wins
/// 16 s (choice at 6, success screen at 22) and 21 s (next at 26, success at 47).
inline void expectTwoWinsAndATimeUp(const std::string& report) {
    for (const char* line :
         {"\n0               1      1        0       0      16.0 s         300\n",
          "\n1               1      1        0       0      21.0 s         400\n",
          "\n2               1      0        1       0           -           0\n",
          "\n3               0      0        0       0           -           0\n",
          "\nall             3      2        1       0      18.5 s         700\n"})
        EXPECT_NE(report.find(line), std::string::npos) << "no line" << line << "in\n" << report;
}

}  // namespace heist::test
