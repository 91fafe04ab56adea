#include "platform/crash/Symbolizer.h"

#include <unistd.h>

#include <backward.hpp>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/crash/CrashFacts.h"

namespace heist::crash {

namespace {

/// Lowest mapped address of each file-backed module of this process.
std::map<std::string, std::uint64_t> moduleBases() {
    std::map<std::string, std::uint64_t> bases;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream in(line);
        std::string range, perms, offset, dev, inode, path;
        in >> range >> perms >> offset >> dev >> inode;
        std::getline(in >> std::ws, path);
        if (path.empty()) continue;
        std::uint64_t start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        auto [it, fresh] = bases.emplace(path, start);
        if (!fresh && start < it->second) it->second = start;
    }
    return bases;
}

std::string readlinkSelf() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

class Resolver {
public:
    Resolver() : bases_(moduleBases()), self_(readlinkSelf()) {
        char id[80];
        readExecutableBuildId(id, sizeof id);
        buildId_ = id;
    }

    /// Fills the frames' places; counts executable frames it had to leave.
    void run(const Report& report, std::vector<Frame>& frames, int& foreign) {
        bool sameBuild = !report.buildId.empty() && report.buildId == buildId_;
        for (Frame& f : frames) {
            if (f.module.empty()) continue;
            std::string module = f.module;
            if (module == report.executable) {
                if (!sameBuild) {
                    ++foreign;
                    continue;
                }
                module = self_;  // the same build, wherever it lies now
            }
            auto base = bases_.find(module);
            if (base == bases_.end()) continue;
            // An address in this process, computed from the module's load address.
            auto address = reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
                base->second + f.offset);
            backward::ResolvedTrace t =
                resolver_.resolve(backward::ResolvedTrace(backward::Trace(address, 0)));
            // backward-cpp gives the line of the address, the real function around it, and for
            // each call inlined there (innermost first) the inlined function and the place it
            // was called from: shift the places by one so that each function gets its own line.
            f.inlined.clear();
            std::string file = t.source.filename;
            int line = static_cast<int>(t.source.line);
            for (const auto& in : t.inliners) {
                f.inlined.push_back({in.function, file, line});
                file = in.filename;
                line = static_cast<int>(in.line);
            }
            f.place.function = !t.object_function.empty() ? t.object_function : t.source.function;
            f.place.file = file;
            f.place.line = line;
        }
    }

    const std::string& buildId() const { return buildId_; }

private:
    std::map<std::string, std::uint64_t> bases_;
    std::string self_;
    std::string buildId_;
    backward::TraceResolver resolver_;
};

}  // namespace

bool symbolise(Report& report, std::string& why) {
    Resolver resolver;
    int foreign = 0;
    resolver.run(report, report.stack, foreign);
    resolver.run(report, report.mainThreadStack, foreign);
    if (foreign > 0) {
        why = "the report was written by another build of the game (build id " +
              (report.buildId.empty() ? std::string("none") : report.buildId) + ", this is " +
              (resolver.buildId().empty() ? std::string("none") : resolver.buildId()) +
              "): its own frames cannot be named";
        return false;
    }
    report.symbolised = true;
    return true;
}

}  // namespace heist::crash
