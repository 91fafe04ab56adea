#pragma once
// Device services: platform identity, reachability, web pages, quitting, the display's sleep
// timeout. The headless stand-in logs what a device would do; the desktop one (a later layer)
// talks to the system.
#include <string>
#include <string_view>

namespace heist {

enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };

class Device {
public:
    virtual ~Device() = default;
    /// "Android", "IPhonePlayer", "LinuxPlayer", ...
    virtual std::string platform() const = 0;
    virtual Reachability reachability() const = 0;
    /// Opens `url` in the system browser. Only http and https addresses are opened.
    virtual void openUrl(std::string_view url) = 0;
    /// Display sleep timeout in seconds; a negative value means "never sleep".
    virtual void setSleepTimeout(int seconds) = 0;
    virtual int sleepTimeout() const = 0;
};

/// True for an absolute http:// or https:// address with a host and no control characters.
bool isWebAddress(std::string_view url);

/// Headless device: reachable over the local network, logs web pages instead of opening them.
class HeadlessDevice : public Device {
public:
    std::string platform() const override { return platform_; }
    Reachability reachability() const override { return reach_; }
    void openUrl(std::string_view url) override;
    void setSleepTimeout(int seconds) override { sleep_ = seconds; }
    int sleepTimeout() const override { return sleep_; }

    void setPlatform(std::string p) { platform_ = std::move(p); }
    void setReachability(Reachability r) { reach_ = r; }
    /// Last address opened (tests).
    const std::string& lastOpened() const { return lastOpened_; }

private:
    std::string platform_ = "LinuxPlayer";
    Reachability reach_ = Reachability::ViaLocalArea;
    int sleep_ = 0;
    std::string lastOpened_;
};

}  // namespace heist
