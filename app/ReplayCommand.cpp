/*
 * Records a run's starting state and frames to a file, and plays such a file back through a
 * freshly built engine. For recording, armReplayRecording plants a hook that createGame runs
 * before the first scene, and finishReplayRecording writes the result to the path the hook left in
 * pendingPath. For playback, startReplayGame rebuilds the engine from the recorded seed, scene and
 * save, and a ReplayPlayer then steps it frame by frame. Exact playback rests on the same source
 * revision, the same content and background results that arrive on fixed frames.
 */
#include "app/ReplayCommand.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "app/Game.h"
#include "heist_revision.h"
#include "platform/core/Engine.h"
#include "platform/core/Interrupt.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/replay/Replay.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/runner/Script.h"

#ifdef HEIST_HAS_WINDOW
#include "platform/window/WindowApp.h"
#endif
#ifdef HEIST_HAS_ADSDK
#include "platform/adsdk/AdSdk.h"
#endif

namespace fs = std::filesystem;

namespace heist {

namespace {

constexpr std::string_view kRecordKey = "RecordReplays";

// Where the recording of the current run goes (set when it starts).
std::string& pendingPath() {
    // One path per process, so one recording can be pending at a time. Empty means that nothing
    // waits to be saved.
    static std::string path;
    return path;
}

// Gives names such as 20240131-174502-4711: local time from largest unit to smallest, so that
// sorting by name sorts by time, then the process id to separate runs started in the same second.
std::string stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return std::string(buf) + "-" + std::to_string(::getpid());
}

// A missing or unreadable folder gives an empty list and nothing is removed. Files without the
// .replay extension are left alone.
void prune(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".replay") files.push_back(e.path());
    std::sort(files.begin(), files.end());  // the names start with their time
    // The oldest names come first. With 12 files and a limit of 10, indexes 0 and 1 are removed.
    // Adding on the left avoids the unsigned wrap that size minus limit would give with fewer
    // files.
    for (std::size_t i = 0; i + kKeptReplays < files.size(); ++i) fs::remove(files[i], ec);
}

// A recorded script line runs as it did: through the script parser and runner.
bool runAction(Engine& engine, const std::string& line) {
    // The leading "0 " completes the recorded text to a script line for the parser. A line that
    // yields no action is logged and reported as false.
    std::string error;
    auto s = Script::parse("0 " + line, "replay", error);
    if (!s || s->actions().empty()) {
        Log::error("replay: cannot run the recorded action '" + line + "': " + error);
        return false;
    }
    return Script::execute(engine, s->actions().front(), "replay");
}

/// Waits, after each frame's updates, for the ad workers: what they finish arrives at the start
/// of the next frame (see AdSdk), so it arrives at the same frame in every run.
class BackgroundSettle final : public EngineService {
public:
    explicit BackgroundSettle(Engine& engine) : engine_(engine) {}
    void endUpdate() override {
#ifdef HEIST_HAS_ADSDK
        // The client is looked up on each frame and may be absent, in which case there is nothing
        // to wait for.
        if (AdSdk* ads = AdSdk::of(engine_)) ads->waitForWorkers();
#endif
    }

private:
    // The engine owns this service, so the reference stays valid as long as the service is in use.
    Engine& engine_;
};

}  // namespace

// May be called repeatedly; the service is added once per engine.
void settleBackgroundWork(Engine& engine) {
    if (!engine.service<BackgroundSettle>())
        engine.addService<BackgroundSettle>(std::make_unique<BackgroundSettle>(engine));
}

// Must be called before createGame, which reads the seed and runs the hook. It replaces a
// beforeScene hook set earlier, and with an empty dataDir it leaves the options unchanged.
void armReplayRecording(GameOptions& options, const std::string& dataDir,
                        const std::string& contentDir, unsigned long long seed) {
    if (dataDir.empty()) return;
    options.seed = seed;
    options.seeded = true;
    const std::string scene = options.scene;
    // Captures by value because the hook runs later, when the caller's strings may be gone.
    options.beforeScene = [dataDir, contentDir, seed, scene](Engine& engine) {
        // Recording is on unless the save holds 0 under this key; the fallback is 1.
        if (engine.settings().getInt(kRecordKey, 1) == 0) return;
        ReplayHeader h;
        h.seed = seed;
        h.contentHash = contentFingerprint(contentDir);
        h.revision = HEIST_SOURCE_REVISION;
        h.scene = scene;
        h.save = engine.settings().list();  // the save as the run found it
        engine.addService<ReplayRecorder>(std::make_unique<ReplayRecorder>(engine, std::move(h)));
        pendingPath() = (fs::path(dataDir) / "replays" / (stamp() + ".replay")).string();
    };
}

// Does nothing when the setting turned recording off, since the hook then added no recorder and
// set no path.
void finishReplayRecording(Engine& engine, const std::string& path) {
    ReplayRecorder* rec = engine.service<ReplayRecorder>();
    if (!rec || pendingPath().empty()) return;
    std::string error;
    const std::string to = path.empty() ? pendingPath() : path;
    // Quietly on success: the run's summary stays its last line.
    if (rec->file().save(to, error)) {
        // Old recordings are thinned out in the default folder only; a path chosen by the caller
        // may lie among files that are not ours to delete.
        if (path.empty()) prune(fs::path(to).parent_path());
    } else {
        Log::warning("replay: " + error);
    }
    // Cleared after a failed save too, so a second call does not try again.
    pendingPath().clear();
}

std::unique_ptr<Engine> startReplayGame(const ReplayFile& replay, const std::string& contentDir,
                                        std::string& error, const std::string& dataDir) {
    GameOptions g;
    g.contentDir = contentDir;
    g.dataDir = dataDir;  // empty: the save lives in memory, nothing is written
    g.scene = replay.header.scene;
    g.seed = replay.header.seed;
    g.seeded = true;
    // Capturing by reference is enough, as createGame runs the hook before it returns. Restoring
    // the save here lets the start-up objects and the first scene read the recorded values.
    g.beforeScene = [&replay](Engine& engine) {
        for (const auto& e : replay.header.save) {
            if (const int* i = std::get_if<int>(&e.value))
                engine.settings().setInt(e.key, *i);
            else if (const float* f = std::get_if<float>(&e.value))
                engine.settings().setFloat(e.key, *f);
            else
                engine.settings().setString(e.key, std::get<std::string>(e.value));
        }
    };
    std::unique_ptr<Engine> engine = createGame(g, error);
    // Added after the first scene has loaded and before a frame is stepped, so the first played
    // frame already waits for the workers.
    if (engine) settleBackgroundWork(*engine);
    return engine;
}

// Compares after each frame and stops at the first mismatch, leaving its description in
// difference. The engine should come fresh from startReplayGame, since frames stepped beforehand
// would shift the comparison.
bool verifyReplay(Engine& engine, const ReplayFile& replay, std::string& difference) {
    ReplayPlayer player(replay);
    player.setActionRunner(runAction);
    while (player.stepFrame(engine))
        if (!player.verifyLast(engine, difference)) return false;
    return true;
}

// Returns 0 when playback ends, 1 when a state check differs and 2 when it cannot start. args[0]
// is skipped, and a second file name is a usage error.
int runReplayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string file;
    bool verify = false, headless = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--verify")
            verify = true;
        else if (args[i] == "--headless")
            headless = true;
        else if (file.empty() && !args[i].starts_with("--"))
            file = args[i];
        else {
            err << "heist: usage: heist replay FILE [--verify] [--headless]\n";
            return 2;
        }
    }
    if (file.empty()) {
        err << "heist: usage: heist replay FILE [--verify] [--headless]\n";
        return 2;
    }
    std::string error;
    auto replay = ReplayFile::load(file, error);
    if (!replay) {
        err << "heist: " << error << "\n";
        return 2;
    }
    const std::string content = defaultContentDir();
    // Checked before an engine is built: other code could behave differently from the same inputs,
    // and a mismatch would then say nothing about the recording.
    if (replay->header.revision != HEIST_SOURCE_REVISION) {
        err << "heist: " << file << " was recorded by source revision '" << replay->header.revision
            << "'; this game is '" << HEIST_SOURCE_REVISION
            << "', so it cannot play it back exactly\n";
        return 2;
    }
    if (replay->header.contentHash != contentFingerprint(content)) {
        err << "heist: " << file << " was recorded on other content (its fingerprint differs from "
            << content << "); it cannot be played back exactly\n";
        return 2;
    }
    installConsoleLog(nullptr);
    // The run had a data directory: the playback gets a scratch one, gone when it ends.
    struct Scratch {
        // The process id keeps simultaneous playbacks apart. The constructor clears the folder
        // first, in case an earlier process with the same id left one behind.
        fs::path dir = fs::temp_directory_path() / ("heist-replay-" + std::to_string(::getpid()));
        Scratch() {
            std::error_code ec;
            fs::remove_all(dir, ec);
            fs::create_directories(dir, ec);
        }
        ~Scratch() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } scratch;
    // Declared after scratch and therefore destroyed before it, so the engine has let go of its
    // files when the folder is removed.
    auto engine = startReplayGame(*replay, content, error, scratch.dir.string());
    if (!engine) {
        err << "heist: " << error << "\n";
        return 2;
    }
    ReplayPlayer player(*replay);
    player.setActionRunner(runAction);
    // Started after loading, so the reported time covers playback alone; a steady clock is
    // unaffected by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    std::size_t checks = 0;
    if (verify || headless) {
        // The interrupt is looked at between frames, so a frame in progress is completed.
        while (!player.finished() && !interruptSignal()) {
            player.stepFrame(*engine);
            if (!verify) continue;
            std::string diff;
            if (!player.verifyLast(*engine, diff)) {
                out << "replay differs at " << diff << "\n";
                return 1;
            }
            ++checks;
        }
    } else {
#ifdef HEIST_HAS_WINDOW
        WindowOptions wo;
        wo.contentDir = content;
        // The window drives the same player as the loop above, so framesPlayed in the summary is
        // right in both modes.
        wo.replayStep = [&player](Engine& e) { return player.stepFrame(e); };
        runWindowed(*engine, wo, nullptr);
#else
        err << "heist: this build has no window; use --headless or --verify\n";
        return 2;
#endif
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << (verify ? "replay verified: " : "replay played: ") << player.framesPlayed()
        << " frames, " << replay->checks.size() << " state checks, " << wall << " s\n";
    (void)checks;
    return 0;
}

}  // namespace heist
