#pragma once
// `heist crashes`: reads the crash reports of a data directory.
//
//   heist crashes list [--data-dir DIR]      one line per report, newest first, numbered
//   heist crashes show [N] [--data-dir DIR]  report N of the list (default 1, the newest),
//                                            its stacks named (symbolised first if need be)
//   heist crashes clear [--data-dir DIR]     deletes every report
#include <ostream>
#include <string>
#include <vector>

namespace heist {

/// Runs the command; `args` come after "crashes". `defaultDataDir` is used without
/// --data-dir. Returns the exit code: 0, 1 when a report cannot be read, 2 for bad usage.
int runCrashesCommand(const std::vector<std::string>& args, const std::string& defaultDataDir,
                      std::ostream& out, std::ostream& err);

}  // namespace heist
