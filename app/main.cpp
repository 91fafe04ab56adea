// heist: the game. With a display it opens the window; otherwise (or with --headless) it runs
// the same game headless and prints what happens.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/AdsCommand.h"
#include "app/AnalyticsCommand.h"
#include "app/CheckMissions.h"
#include "app/Game.h"
#include "app/GameComponents.h"
#include "app/Options.h"
#include "app/ReplayCommand.h"
#include "app/Validate.h"
#include "platform/core/Engine.h"
#include "platform/core/Interrupt.h"
#include "platform/core/Log.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/runner/Script.h"

#ifdef HEIST_HAS_STORE
#include "platform/store/SettingsCommand.h"
#endif
#ifdef HEIST_HAS_PROGRESS
#include "progress/SavedKeys.h"
#endif
#ifdef HEIST_HAS_DEVICE
#include "platform/device/DesktopDevice.h"
#endif
#ifdef HEIST_HAS_WINDOW
#include "platform/window/WindowApp.h"
#endif
#ifdef HEIST_HAS_BOT
#include "tools/bot/BotCommand.h"
#endif
#ifdef HEIST_HAS_CRASH
#include "platform/crash/CrashCommand.h"
#include "platform/crash/CrashSession.h"
#endif

using namespace heist;

namespace {

// Exit status for a run that never got going: bad options, an unusable data directory, script or
// log file, a game that could not be created, or a subcommand this build lacks.
constexpr int kBadUsage = 2;

#ifdef HEIST_HAS_WINDOW
// Looks only at the environment, so true means a display was announced, not that it answers. A
// variable that is set but empty counts as no display.
bool displayPresent() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
#endif

// Plays one game from start to finish and returns the process exit code. The order matters: data
// directory, script and log file are checked first, then recording, logging and crash capture are
// set up, and only then is the engine created. A screenshot or window run sets `done`; whatever
// leaves it false is played headless on the same engine. Options are taken by value because
// defaults are filled in here.
int runGame(Options o) {
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    if (std::string err = prepareDataDir(o.dataDir); !err.empty()) {
        std::cerr << "heist: " << err << "\n";
        return kBadUsage;
    }
    std::optional<Script> script;
    if (!o.script.empty()) {
        std::string err;
        registerAllComponents();  // call lines are checked against the component types
        script = Script::load(o.script, err);
        if (!script) {
            std::cerr << "heist: bad script: " << err << "\n";
            return kBadUsage;
        }
    }
    std::FILE* log = nullptr;
    if (!o.logFile.empty()) {
        std::error_code ec;
        // A bare name such as "run.log" has no parent, so there is no folder to create. A failure
        // to create one is not reported here: the fopen below then fails and gives the message.
        if (auto parent = std::filesystem::path(o.logFile).parent_path(); !parent.empty())
            std::filesystem::create_directories(parent, ec);
        log = std::fopen(o.logFile.c_str(), "w");
        if (!log) {
            std::cerr << "heist: cannot write the log file '" << o.logFile << "'\n";
            return kBadUsage;
        }
    }
    GameOptions g;
    g.contentDir = o.content;
    g.dataDir = o.dataDir;
    g.scene = o.scene;
    // The seed is optional rather than zero-means-none, so an explicit seed of 0 still counts as
    // given and sets `seeded`.
    if (o.seed) {
        g.seed = *o.seed;
        g.seeded = true;
    }
    // Every run is recorded (while the save's "RecordReplays" allows it), seed and all.
    armReplayRecording(g, o.dataDir, o.content.empty() ? defaultContentDir() : o.content,
                       o.seed ? *o.seed : kDefaultSeed);
    installConsoleLog(log);
#ifdef HEIST_HAS_CRASH
    CrashSession crashes(o.dataDir);  // before the game starts: start-up crashes count too
#endif
    std::string err;
    auto engine = createGame(g, err);
    if (!engine) {
        std::cerr << "heist: " << err << "\n";
        if (log) std::fclose(log);
        return kBadUsage;
    }
#ifdef HEIST_HAS_CRASH
    // Settings exist only once the engine does, which is why the session learns of them in this
    // second step. Being declared before the engine, the session also outlives it on every return
    // path.
    crashes.gameStarted(engine->settings());
#endif
    int code = 0;
    bool done = false;  // the window or the screenshot ran the game
    // Points into `script`, so that optional must stay in place until the run ends. Null means the
    // run has no script.
    Script* sp = script ? &*script : nullptr;
#ifdef HEIST_HAS_WINDOW
    // Takes a copy of `sp` as it is now. The demo script loaded further down therefore reaches the
    // headless runner through `sp` itself, not through this callback.
    auto perFrame = [sp](Engine& e, double runTime) {
        if (sp) sp->runDue(e, runTime);
    };
    if (!o.screenshot.empty()) {
        ScreenshotOptions so;
        so.path = o.screenshot;
        so.seconds = o.seconds ? *o.seconds : 1.0;
        so.contentDir = o.content.empty() ? defaultContentDir() : o.content;
        // Height is taken only together with a positive width; otherwise both keep the defaults of
        // ScreenshotOptions.
        if (o.width > 0) {
            so.width = o.width;
            so.height = o.height;
        }
        code = renderScreenshot(*engine, so, perFrame);
        done = true;
    } else if (!o.headless && displayAvailable()) {
#ifdef HEIST_HAS_DEVICE
        // Only a player's own window opens real web pages; headless runs log them.
        engine->setDevice(std::make_unique<DesktopDevice>());
#endif
        WindowOptions wo;
        wo.contentDir = o.content.empty() ? defaultContentDir() : o.content;
        wo.dataDir = o.dataDir;
        const auto wallStart = std::chrono::steady_clock::now();
        code = runWindowed(*engine, wo, perFrame);
        done = true;
        // A window that never ran a frame has no run to summarise. The summary's code replaces
        // only a zero, so a failure of the window itself is kept.
        if (engine->time().frame > 0) {
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
            const int summarised = finishRun(*engine, code == 0 ? "window closed" : "", wall);
            if (code == 0) code = summarised;
        }
        if (code == 1 && engine->time().frame == 0) {
            // A display was announced but no window opened (no X server behind $DISPLAY, no
            // GL): the game still runs, headless, as it would on a machine without a display.
            std::cout << "heist: the window could not open; running headless\n";
            // Undoes the desktop device set before the window was tried, since the run is now
            // headless.
            engine->setDevice(std::make_unique<HeadlessDevice>());
            // Only a bare `heist` turns into the demo here. With other arguments the game goes on
            // as asked, without a script if none was named.
            if (o.plain && !sp) {
                std::string demoError;
                script = Script::load(defaultContentDir() + "/demo/demo.script", demoError);
                sp = script ? &*script : nullptr;
                o.demo = true;
            }
            done = false;
        }
    }
#endif
    if (!done) {
        if (!o.screenshot.empty()) {
            std::cerr << "heist: screenshots need the windowed build\n";
            return kBadUsage;
        }
        RunLimits limits;
        limits.fps = o.fps;
        limits.seconds = o.seconds;
        limits.frames = o.frames;
        // Without a limit a headless run would have no end to aim for, so it gets 60 seconds for
        // the demo and 30 otherwise. Giving either seconds or frames turns this default off.
        if (!limits.seconds && !limits.frames) limits.seconds = o.demo ? 60.0 : 30.0;
        code = runHeadless(*engine, limits, sp);
    }
    // Needs the engine alive, so it comes before the reset. The log closes last because the
    // console log was handed this file and the engine's teardown may still write to it.
    finishReplayRecording(*engine);
    engine.reset();
    if (log) std::fclose(log);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    installInterruptHandlers();
    if (!args.empty() && args[0] == "validate") {
        std::string dir = args.size() > 1 ? args[1] : defaultContentDir();
        // The fault count is reduced to 0 or 1 because an exit status usually keeps only the low
        // eight bits: 256 faults returned as they are would read as success.
        return validateContent(dir, std::cout) > 0 ? 1 : 0;
    }
    if (!args.empty() && args[0] == "check-missions") {
        std::string dir = args.size() > 1 ? args[1] : defaultContentDir();
        return runCheckMissions(dir, std::cout) > 0 ? 1 : 0;
    }
    if (!args.empty() && args[0] == "replay") return runReplayCommand(args, std::cout, std::cerr);
#ifdef HEIST_HAS_BOT
    if (!args.empty() && args[0] == "bot") return runBotCommand(args, std::cout, std::cerr);
#endif
    if (!args.empty() && args[0] == "ads")
        return runAdsCommand(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                             std::cerr);
    if (!args.empty() && args[0] == "analytics")
        return runAnalyticsCommand(args, std::cout, std::cerr);
    if (!args.empty() && args[0] == "crashes") {
#ifdef HEIST_HAS_CRASH
        return runCrashesCommand({args.begin() + 1, args.end()}, defaultDataDir(), std::cout,
                                 std::cerr);
#else
        std::cerr << "heist: crash reports are not available in this build\n";
        return kBadUsage;
#endif
    }
    if (!args.empty() && args[0] == "settings") {
#ifdef HEIST_HAS_STORE
        std::vector<std::string> rest(args.begin() + 1, args.end());
        std::string dataDir;
        // Pulls the first `--data-dir DIR` out of the arguments, wherever it stands: {"a",
        // "--data-dir", "d", "b"} becomes {"a", "b"} with dataDir "d". The bound i + 1 guarantees
        // a value after the flag and copes with an empty list; a flag in last place stays in
        // `rest`.
        for (std::size_t i = 0; i + 1 < rest.size(); ++i)
            if (rest[i] == "--data-dir") {
                dataDir = rest[i + 1];
                rest.erase(rest.begin() + static_cast<long>(i),
                           rest.begin() + static_cast<long>(i) + 2);
                break;
            }
        if (dataDir.empty()) dataDir = defaultDataDir();
        if (std::string err = prepareDataDir(dataDir); !err.empty()) {
            std::cerr << "heist: " << err << "\n";
            return kBadUsage;
        }
#ifdef HEIST_HAS_PROGRESS
        return runSettingsCommand(rest, dataDir, std::cout, std::cerr, keys::typeOf);
#else
        return runSettingsCommand(rest, dataDir, std::cout, std::cerr);
#endif
#else
        std::cerr << "heist: settings are not available in this build\n";
        return kBadUsage;
#endif
    }
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        printUsage(std::cout);
        return 0;
    }
    // Reached only when the first argument named no subcommand. An empty list is parsed too, which
    // supplies the default options changed below.
    auto o = parseOptions(args, std::cerr);
    if (!o) return kBadUsage;
    if (args.empty()) {
        // Plain `heist`: the window when there is a display, else the headless demo.
#ifdef HEIST_HAS_WINDOW
        if (displayAvailable()) {
            // Tells runGame that it may switch to the demo script if the window fails to open
            // after all.
            o->plain = true;
            return runGame(*o);
        }
#endif
#ifdef HEIST_HAS_WINDOW
        // The window has already been ruled out here; displayPresent only picks the wording,
        // telling a display that is announced but silent from none at all.
        std::cout << (displayPresent()
                          ? "heist: the display does not answer; running the headless demo\n"
                          : "heist: no display found; running the headless demo\n");
#else
        std::cout << "heist: this build has no window; running the headless demo\n";
#endif
        o->headless = true;
        o->demo = true;
        if (o->script.empty()) o->script = defaultContentDir() + "/demo/demo.script";
        if (o->dataDir.empty()) {
            // The demo plays on a scratch save so it never touches the player's own.
            o->dataDir = (std::filesystem::temp_directory_path() / "heist-demo").string();
            // Clears what an earlier demo left, so each one starts from an empty save. runGame
            // prepares the directory again.
            std::filesystem::remove_all(o->dataDir);
        }
    }
    return runGame(*o);
}
