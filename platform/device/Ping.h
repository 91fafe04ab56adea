#pragma once
// Ping: one ICMP echo to an IPv4 address, measured without holding up the caller.
//
// IcmpPing sends its echo through an unprivileged datagram ICMP socket (the kind the kernel
// offers to groups listed in net.ipv4.ping_group_range): never a raw socket, never a helper
// program, never a privilege. The socket is non-blocking; every isDone() looks for the reply
// without waiting, and the round-trip time comes from the kernel's receive time stamp, so it
// does not depend on how often the caller looks.
//
// A ping that cannot be sent (the kernel refuses the socket, the target is not an IPv4
// literal) ends at once without an echo. A ping whose echo never comes stays unfinished.
#include <memory>
#include <string>
#include <string_view>

namespace heist {

class Ping {
public:
    /// The time a ping reports once it has ended without an echo: longer than any limit a
    /// caller compares it with, so no verdict ever passes on a ping that was not answered.
    static constexpr int kNoEcho = 2147483647;

    virtual ~Ping() = default;
    /// True once the echo came back or the ping ended without one.
    virtual bool isDone() = 0;
    /// Round-trip time in whole milliseconds (rounded down); -1 while running; kNoEcho after
    /// an end without an echo.
    virtual int time() const = 0;
    /// Round-trip time in milliseconds with its fraction; negative unless an echo came back.
    virtual double timeMs() const = 0;
    virtual const std::string& target() const = 0;
};

class IcmpPing final : public Ping {
public:
    /// Sends one echo to `ipv4` (a dotted-quad literal; no name is ever looked up).
    explicit IcmpPing(std::string ipv4);
    ~IcmpPing() override;
    IcmpPing(const IcmpPing&) = delete;
    IcmpPing& operator=(const IcmpPing&) = delete;

    bool isDone() override;
    int time() const override;
    double timeMs() const override { return echoed_ ? rttMs_ : -1.0; }
    const std::string& target() const override { return target_; }
    /// Why the ping ended without an echo; empty otherwise.
    const std::string& failure() const { return failure_; }

private:
    void fail(std::string why);
    std::string target_;
    int socket_ = -1;
    unsigned short sequence_ = 0;
    long long sentNs_ = 0;  // CLOCK_REALTIME, as the kernel stamps replies
    bool done_ = false, echoed_ = false;
    double rttMs_ = -1;
    std::string failure_;
};

/// True when `text` is an IPv4 dotted-quad literal.
bool isIpv4Literal(std::string_view text);

}  // namespace heist
