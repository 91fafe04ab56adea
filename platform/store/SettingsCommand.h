#pragma once
// The `heist settings` command: inspect and edit the durable settings of an installation.
//
//   heist settings list                      one "key<TAB>type<TAB>value" line per key, by key
//   heist settings get KEY                   the value alone
//   heist settings set KEY int|float|string VALUE
//
// In `list`, a backslash, tab, newline or carriage return inside a key or value is written as
// \\, \t, \n or \r so that every entry stays on one line; `get` prints the value unchanged.
// `list` and `get` only look: a damaged file is reported and left where it is (a game run or
// `set` moves it aside). `set` refuses a float that is not finite, and a key the game knows
// written with another type than the game's.
// Exit codes: 0 done; 1 `get` of a missing key, a file that cannot be read, or a value that
// could not be saved; 2 usage error (unknown subcommand, wrong arguments, bad type or value).
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace heist {

/// The type ("int", "float" or "string") the game gives `key`, or nothing for keys it does
/// not know: those take any type.
using SettingsKeyType = std::function<std::optional<std::string_view>(std::string_view key)>;

/// Runs the command on `<dataDir>/settings.db`. `args` are the words after `settings`
/// (a leading "settings" word is skipped, so argv from the subcommand on can be passed).
int runSettingsCommand(const std::vector<std::string>& args, const std::string& dataDir,
                       std::ostream& out, std::ostream& err, const SettingsKeyType& keyType = {});

}  // namespace heist
