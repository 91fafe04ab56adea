#pragma once
// Replays of game runs: recording every run into the data directory, and `heist replay FILE
// [--verify] [--headless]` to play one back or to check that it still runs exactly the same.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace heist {

class Engine;
struct GameOptions;
struct ReplayFile;

/// How many recordings the data directory keeps (the newest).
inline constexpr int kKeptReplays = 10;

/// Arms `options` so the run records itself from its first frame into `dataDir`/replays/,
/// unless the save's "RecordReplays" (int, 1 when missing) is 0. `seed` is the run's seed.
void armReplayRecording(GameOptions& options, const std::string& dataDir,
                        const std::string& contentDir, unsigned long long seed);
/// Writes the recording of a finished run, if it was recording, and prunes old ones. With
/// `path` given it goes there instead, and nothing is pruned (the bot's recordings).
void finishReplayRecording(Engine& engine, const std::string& path = {});

/// Makes the game's background work (ad loads, decodes, tracking requests) finish within the
/// frame that starts it, so that its results come back at the next frame whatever the speed of
/// the machine. Runs that must repeat exactly install it: the bot's, and every replay's check.
void settleBackgroundWork(Engine& engine);

/// A game set up as the recording found it: its save, seed and first scene. The save lives in
/// memory, or in `dataDir` when given (a scratch folder: recorded runs had one, and what the
/// game keeps there - an ad's sound track - is part of what they did).
std::unique_ptr<Engine> startReplayGame(const ReplayFile& replay, const std::string& contentDir,
                                        std::string& error, const std::string& dataDir = {});
/// Plays the whole recording on `engine` (from startReplayGame) and compares every state hash.
/// False at the first difference, described in `difference`.
bool verifyReplay(Engine& engine, const ReplayFile& replay, std::string& difference);

/// `heist replay FILE [--verify] [--headless]`. Exit 0 when played (and, verifying, equal), 1
/// at the first difference, 2 when the file cannot be played (another revision or content).
int runReplayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace heist
