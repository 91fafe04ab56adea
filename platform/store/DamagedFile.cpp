#include "platform/store/DamagedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <system_error>

namespace heist::damaged_file {

namespace {
namespace fs = std::filesystem;
constexpr const char* kSuffixes[] = {"-wal", "-shm", "-journal"};
constexpr const char* kKeep = ".keep";
constexpr const char* kCorrupt = ".corrupt-";

std::function<void(std::string_view)>& stepHook() {
    static std::function<void(std::string_view)> hook;
    return hook;
}

void step(std::string_view name) {
    if (stepHook()) stepHook()(name);
}

bool same(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

/// Gives `from` the second name `to`: a hard link, or a rename where the file system has no
/// links (then `from` is gone at once).
bool alsoName(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::create_hard_link(from, to, ec);
    if (!ec) return true;
    fs::rename(from, to, ec);
    return !ec;
}

/// The directory entry changes reach the disk (a power cut after the move keeps it).
void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

/// A `<path>.corrupt-*` name that is still `path` itself: a move that a kill interrupted.
std::optional<std::string> unfinishedMove(const std::string& path) {
    const fs::path p(path);
    const std::string prefix = p.filename().string() + kCorrupt;
    std::error_code ec;
    for (fs::directory_iterator it(p.parent_path().empty() ? "." : p.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.ends_with("-wal") || name.ends_with("-shm") ||
            name.ends_with("-journal"))
            continue;
        if (same(it->path(), p)) return it->path().string();
    }
    return std::nullopt;
}

}  // namespace

void setStepHook(std::function<void(std::string_view)> hook) {
    stepHook() = std::move(hook);
}

KeptJournals::KeptJournals(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    for (const char* suffix : kSuffixes) {
        const std::string side = path_ + suffix;
        const std::string keep = side + kKeep;
        if (fs::exists(keep, ec)) {
            // Left by a run that died while opening: it is the journal as that run found it.
            if (!fs::exists(side, ec)) {
                fs::rename(keep, side, ec);
            } else if (same(side, keep)) {
                fs::remove(keep, ec);
            } else {
                fs::rename(keep, keep + "-" + std::to_string(std::time(nullptr)), ec);
            }
        }
        if (!fs::exists(side, ec)) continue;
        fs::create_hard_link(side, keep, ec);
        kept_.push_back({suffix, !ec});
    }
}

KeptJournals::~KeptJournals() {
    std::error_code ec;
    for (const auto& k : kept_)
        if (k.linked) fs::remove(path_ + k.suffix + kKeep, ec);
}

void KeptJournals::linkTo(const std::string& target) {
    std::error_code ec;
    for (auto& k : kept_) {
        const std::string found = path_ + k.suffix + (k.linked ? kKeep : "");
        const std::string to = target + k.suffix;
        if (fs::exists(to, ec)) continue;  // named by a move a kill interrupted
        if (alsoName(found, to, ec)) step("journal named");
    }
}

void KeptJournals::removeOriginals() {
    std::error_code ec;
    for (const char* suffix : kSuffixes) {
        // SQLite may have made fresh, empty journals while it looked: those go too.
        fs::remove(path_ + suffix, ec);
        fs::remove(path_ + suffix + kKeep, ec);
    }
    for (auto& k : kept_) k.linked = false;
    step("journals removed");
}

std::optional<std::string> moveAside(const std::string& path, KeptJournals& journals,
                                     std::string& why) {
    step("moving");  // the journals as found are only kept as links so far
    std::error_code ec;
    std::string target;
    if (auto resumed = unfinishedMove(path)) {
        target = *resumed;
    } else {
        const std::string base =
            path + kCorrupt + std::to_string(static_cast<long long>(std::time(nullptr)));
        target = base;
        for (int n = 1; fs::exists(target, ec) && n < 1000; ++n)
            target = base + "-" + std::to_string(n);
        fs::create_hard_link(path, target, ec);
        if (ec) {
            // No hard links here: plain renames, the journals first, so that a fresh file
            // never finds a stale journal beside it.
            journals.linkTo(target);
            journals.removeOriginals();
            fs::rename(path, target, ec);
            if (ec) {
                why = ec.message();
                return std::nullopt;
            }
            step("file removed");
            syncDirectory(fs::path(path).parent_path());
            return target;
        }
        step("file named");
    }
    journals.linkTo(target);
    journals.removeOriginals();
    fs::remove(path, ec);  // last: until here the next run still finds the move to finish
    step("file removed");
    syncDirectory(fs::path(path).parent_path());
    return target;
}

}  // namespace heist::damaged_file
