// The settings store on a settings file of any content: looked at (as `heist settings list`
// does), then opened by the game (which may move it aside), read and written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/store/SqliteSettingsStore.h"

namespace {

namespace fs = std::filesystem;

/// A scratch directory for this process, in memory when the system has /dev/shm.
const fs::path& scratch() {
    static const fs::path dir = [] {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "heist-fuzz-settings-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        std::atexit([] { fs::remove_all(scratch()); });
        return fs::path(tmpl);
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        heist::Log::setSink([](heist::LogLevel, std::string_view) {});
        return true;
    }();
    (void)ready;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(scratch(), ec)) fs::remove_all(e.path(), ec);
    const std::string path = (scratch() / "settings.db").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        auto looked = heist::SqliteSettingsStore::openForReading(path);
        for (const auto& e : looked->list()) (void)looked->find(e.key);
    }
    auto store = heist::SqliteSettingsStore::open(path);
    for (const auto& e : store->list()) (void)store->getString(e.key);
    store->put("fuzz", heist::SettingsStore::Stored(std::string("value")));
    if (store->getString("fuzz") != "value") std::abort();  // the session keeps what it wrote
    return 0;
}
