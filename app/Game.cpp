#include "app/Game.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "app/GameComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/BuildList.h"

#ifdef HEIST_HAS_STORE
#include "platform/store/SqliteSettingsStore.h"
#endif
#ifdef HEIST_HAS_ANALYTICS_SDK
#include "platform/analytics_sdk/AnalyticsForwarding.h"
#include "platform/analytics_sdk/AnalyticsSdk.h"
#endif

namespace fs = std::filesystem;

namespace heist {

std::string defaultContentDir() {
    if (const char* env = std::getenv("HEIST_CONTENT_DIR"); env && *env) return env;
    return HEIST_SOURCE_CONTENT_DIR;
}

std::string defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "heist").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "heist").string();
    return (fs::current_path() / ".heist-data").string();
}

std::string prepareDataDir(const std::string& dir) {
    std::error_code ec;
    // The save, the event file and the logs carry the player's session: a new data directory
    // is theirs alone. One that exists keeps the mode it has.
    if (!fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) return "cannot create the data directory '" + dir + "': " + ec.message();
        fs::permissions(dir, fs::perms::owner_all, ec);
    }
    if (!fs::is_directory(dir, ec)) return "the data directory '" + dir + "' is not a directory";
    // A directory that cannot be written still lets the game start on the save as it is: the
    // store says once that changes stay in memory.
    return {};
}

std::unique_ptr<Engine> createGame(const GameOptions& options, std::string& error) {
    registerAllComponents();
    auto engine = std::make_unique<Engine>();
    Random::seed(options.seeded ? options.seed : kDefaultSeed);
#ifdef HEIST_HAS_STORE
    if (!options.dataDir.empty())
        engine->setSettings(
            SqliteSettingsStore::open((fs::path(options.dataDir) / "settings.db").string()));
#endif
#ifdef HEIST_HAS_ANALYTICS_SDK
    AnalyticsSdk::instance().setDirectory(options.dataDir);  // empty: events are not recorded
    AnalyticsForwarding::install(*engine, options.dataDir);  // on when a collector is set
#endif
    installServices(*engine, options.dataDir);

    std::string content = options.contentDir.empty() ? defaultContentDir() : options.contentDir;
    installAdServices(*engine, content, options.dataDir);
    std::string buildError;
    auto list = BuildList::open(content, buildError);
    if (!list) {
        error = "cannot read the build list: " + buildError;
        return nullptr;
    }
    // A build index must fit an int as written: 4294967298 is no scene, not scene 2.
    int index = -1;
    const char* last = options.scene.data() + options.scene.size();
    const auto [p, ec] = std::from_chars(options.scene.data(), last, index);
    if (p != last || options.scene.empty() || ec == std::errc::invalid_argument)
        index = list->sceneIndex(options.scene);
    else if (ec != std::errc())
        index = -1;
    if (index < 0 || index >= list->sceneCount()) {
        error = "unknown scene '" + options.scene + "' (the build list has";
        for (int i = 0; i < list->sceneCount(); ++i)
            error += " " + std::to_string(i) + "=" + list->sceneName(i);
        error += ")";
        return nullptr;
    }
    BuildList* raw = list.get();
    engine->setSceneProvider(std::move(list));
    if (options.beforeScene) options.beforeScene(*engine);
    if (!raw->buildBootstrap(*engine)) {
        Log::error("the start-up objects failed to load");
        engine->noteFault("the start-up objects failed to load");
    }
    engine->loadSceneNow(index);
    return engine;
}

}  // namespace heist
