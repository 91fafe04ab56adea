#include "platform/device/DesktopDevice.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"

extern char** environ;

namespace heist {

namespace {

int statusCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

DesktopDevice::DesktopDevice(std::string opener) : opener_(std::move(opener)) {}

DesktopDevice::~DesktopDevice() {
    // Openers normally hand the address to a running browser and exit at once; reap what has
    // finished and leave the rest to the system rather than hold up the game's exit.
    reapFinished();
}

void DesktopDevice::openUrl(std::string_view url) {
    reapFinished();
    if (!isWebAddress(url)) {
        Log::error("Device: refused to open '" + std::string(url) +
                   "': not an http or https address");
        return;
    }
    std::string address(url);
    std::string program = opener_;
    // argv: the opener and the address, nothing else. posix_spawnp runs the program itself;
    // no shell ever sees the address.
    char* argv[] = {program.data(), address.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener must not read the game's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::error("Device: cannot start '" + program + "' to open " + address + ": " +
                   std::strerror(rc));
        return;
    }
    children_.push_back(pid);
    Log::info("Device: opening web page " + address);
}

void DesktopDevice::reapFinished() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (int code = statusCode(status); code != 0)
                Log::warning("Device: the web page opener exited with status " +
                             std::to_string(code));
            return true;
        }
        // -1: not our child any more (reaped elsewhere); drop it either way.
        return r < 0;
    });
}

std::vector<int> DesktopDevice::waitForOpeners() {
    std::vector<int> codes;
    for (pid_t pid : children_) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        codes.push_back(r == pid ? statusCode(status) : -1);
    }
    children_.clear();
    return codes;
}

}  // namespace heist
