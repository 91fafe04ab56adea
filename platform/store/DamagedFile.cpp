#include "platform/store/DamagedFile.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace heist::damaged_file {

namespace {
namespace fs = std::filesystem;
constexpr const char* kSuffixes[] = {"-wal", "-shm", "-journal"};
constexpr const char* kKeep = ".keep";
}  // namespace

KeptJournals::KeptJournals(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    for (const char* suffix : kSuffixes) {
        const std::string side = path_ + suffix;
        fs::remove(side + kKeep, ec);  // left over from a run that died while opening
        if (!fs::exists(side, ec)) continue;
        fs::create_hard_link(side, side + kKeep, ec);
        kept_.push_back({suffix, !ec});
    }
}

KeptJournals::~KeptJournals() {
    std::error_code ec;
    for (const auto& k : kept_)
        if (k.linked) fs::remove(path_ + k.suffix + kKeep, ec);
}

void KeptJournals::moveTo(const std::string& target) {
    std::error_code ec;
    for (auto& k : kept_) {
        const std::string side = path_ + k.suffix;
        fs::rename(k.linked ? side + kKeep : side, target + k.suffix, ec);
        if (!ec) k.linked = false;
        fs::remove(side, ec);
    }
}

std::optional<std::string> moveAside(const std::string& path, KeptJournals& journals,
                                     std::string& why) {
    const std::string base =
        path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string target = base;
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec) && n < 1000; ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(path, target, ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    journals.moveTo(target);
    return target;
}

}  // namespace heist::damaged_file
