#pragma once
// DesktopDevice: the device services of a desktop run.
//
// Web pages open in the user's browser through the system's opener program (xdg-open by
// default). The address is handed to the opener as its one and only argument, started
// directly (no shell), so no character of an address is ever interpreted as a command. Only
// addresses that pass isWebAddress (absolute http or https) are opened; anything else is
// refused with a logged error and starts nothing.
//
// Openers are reaped without blocking on later calls and when the device goes away, so no
// finished opener stays behind as a zombie process.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Device.h"

namespace heist {

class DesktopDevice final : public Device {
public:
    /// `opener`: program that opens an address in the browser; looked up on PATH when it has
    /// no slash.
    explicit DesktopDevice(std::string opener = "xdg-open");
    ~DesktopDevice() override;
    DesktopDevice(const DesktopDevice&) = delete;
    DesktopDevice& operator=(const DesktopDevice&) = delete;

    std::string platform() const override { return "LinuxPlayer"; }
    /// A desktop counts as reachable over the local network; nothing is probed here.
    Reachability reachability() const override { return Reachability::ViaLocalArea; }
    void openUrl(std::string_view url) override;
    /// Kept for the game to read back; a desktop display's sleep policy belongs to the user.
    void setSleepTimeout(int seconds) override { sleep_ = seconds; }
    int sleepTimeout() const override { return sleep_; }

    /// Waits for every opener started so far and returns their exit statuses in start order
    /// (tests and shutdown). An opener killed by a signal reports 128 + the signal number.
    std::vector<int> waitForOpeners();
    /// Openers started and not yet reaped.
    std::size_t pendingOpeners() const { return children_.size(); }

private:
    void reapFinished();

    std::string opener_;
    int sleep_ = 0;
    std::vector<pid_t> children_;
};

}  // namespace heist
