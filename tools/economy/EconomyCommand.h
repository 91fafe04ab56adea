#pragma once
// heist economy: the career economy report.
//
//   heist economy [--seed S] [--plot FILE.png] [--data-dir DIR]
//
// The walkthrough bot plays the ten missions in order (buying the tools each one needs), and
// replays each won mission once on a copy of the save it left; then the report: the coins
// after every mission, the replays needed to afford each tool, weapon and character after
// every mission, and where the economy stalls (EconomyTable.h says how the replays are
// counted). --plot draws the coins over the missions into a PNG. The career plays on a scratch
// save unless --data-dir names one, which it then leaves as the career left it.
// Exit code 0 when every mission was won and the plot (if asked for) written, 1 when a
// mission was lost or the plot failed, 2 on a bad command line or an unwritable plot path.
#include <ostream>
#include <string>
#include <vector>

namespace heist {

/// `args` starts with "economy".
int runEconomyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace heist
