#pragma once
// heist bot: the walkthrough bot on the command line.
//
//   heist bot --mission N [--seed S] [--data-dir DIR] [--record DIR] [--verbose]
//   heist bot --all [--seed S] [--data-dir DIR] [--record DIR] [--verbose]
//
// --all plays the career: the ten missions in order from a fresh save (in a scratch data
// directory unless --data-dir names one), each mission's result, coins and purchases carried
// into the next; it prints one line per mission as it ends, then the table of the ten.
// --mission N plays mission N: on the save in --data-dir when given, else on a fresh save
// after the missions before it (as the career would reach it). --record writes each
// mission's run as DIR/mission-N.replay (`heist replay FILE --verify` re-checks it).
// Exit code 0 when every mission played was won, 1 when one was lost, 2 on a bad command.
#include <ostream>
#include <string>
#include <vector>

#include "tools/bot/BotMission.h"

namespace heist {

/// `args` starts with "bot".
int runBotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The line printed for one mission: "mission 0 Night Shift: won in 19.1 s of 300 s, ...".
[[nodiscard]] std::string resultLine(const BotResult& r);
/// The table of a career's missions and its totals.
void printCareer(const std::vector<BotResult>& results, std::ostream& out);

}  // namespace heist
