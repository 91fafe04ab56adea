/*
 * Sends an echo request in the constructor and collects the answer in isDone(), which the caller
 * must keep polling since nothing else reads the socket. A ping ends in one of two ways: a
 * matching reply stores rttMs_, or fail() records a reason. Both set done_ and close the socket if
 * one is open, after which the result no longer changes.
 */
#include "platform/device/Ping.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/Log.h"

namespace heist {

namespace {

long long nowRealtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::string pingGroupRange() {
    std::ifstream in("/proc/sys/net/ipv4/ping_group_range");
    std::string a, b;
    if (!(in >> a >> b)) return "unknown";
    return a + " " + b;
}

std::atomic<bool> gRefusalReported{false};
std::atomic<unsigned short> gSequence{0};

}  // namespace

bool isIpv4Literal(std::string_view text) {
    if (text.empty() || text.size() > 15) return false;
    in_addr a{};
    std::string s(text);
    return inet_pton(AF_INET, s.c_str(), &a) == 1;
}

IcmpPing::IcmpPing(std::string ipv4) : target_(std::move(ipv4)) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    if (!isIpv4Literal(target_) || inet_pton(AF_INET, target_.c_str(), &to.sin_addr) != 1) {
        fail("'" + target_ + "' is not an IPv4 address");
        Log::warning("Device: ping target " + failure_);
        return;
    }
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (socket_ < 0) {
        // errno is copied first, since building the message may change it.
        int err = errno;
        fail(std::string("the kernel refused an unprivileged ICMP socket: ") + std::strerror(err));
        // Said once per run: every later probe fails the same way.
        if (!gRefusalReported.exchange(true))
            Log::warning("Device: pings cannot be sent (" + failure_ +
                         "; net.ipv4.ping_group_range is \"" + pingGroupRange() +
                         "\"); every connectivity probe will fail as a ping without an echo");
        return;
    }
    int on = 1;
    // Asked for before sending so that even a very fast reply carries a receive stamp. If the
    // option is refused, isDone() falls back to the current time.
    setsockopt(socket_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    icmphdr h{};
    h.type = ICMP_ECHO;
    // fetch_add returns the old value, so the first ping of the process gets 1; after 65535 the
    // number wraps to 0. isDone() compares it to pick out this ping's reply.
    sequence_ = static_cast<unsigned short>(gSequence.fetch_add(1) + 1);
    h.un.echo.sequence = htons(sequence_);
    // The identifier and the checksum are the kernel's business on datagram ICMP sockets.
    sentNs_ = nowRealtimeNs();
    if (::sendto(socket_, &h, sizeof h, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        int err = errno;
        fail(std::string("the echo could not be sent: ") + std::strerror(err));
        Log::warning("Device: ping to " + target_ + ": " + failure_);
    }
}

IcmpPing::~IcmpPing() {
    if (socket_ >= 0) ::close(socket_);
}

void IcmpPing::fail(std::string why) {
    failure_ = std::move(why);
    done_ = true;
    echoed_ = false;
    if (socket_ >= 0) {
        ::close(socket_);
        // Resetting to -1 keeps the destructor from closing the descriptor a second time.
        socket_ = -1;
    }
}

bool IcmpPing::isDone() {
    if (done_) return true;
    // Read whatever has arrived; anything that is not our echo reply is dropped.
    for (;;) {
        unsigned char buf[512];
        alignas(cmsghdr) unsigned char control[256];
        iovec iov{buf, sizeof buf};
        msghdr m{};
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        ssize_t n = ::recvmsg(socket_, &m, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Nothing more has arrived yet: the ping stays open and the caller asks again later.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
            int err = errno;
            fail(std::string("no echo: ") + std::strerror(err));
            return true;
        }
        // Too short to hold an ICMP header, so there is nothing to match against.
        if (n < static_cast<ssize_t>(sizeof(icmphdr))) continue;
        icmphdr reply{};
        std::memcpy(&reply, buf, sizeof reply);
        if (reply.type != ICMP_ECHOREPLY || ntohs(reply.un.echo.sequence) != sequence_) continue;
        long long receivedNs = 0;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_TIMESTAMPNS) {
                timespec ts{};
                std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
                receivedNs = static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
            }
        if (receivedNs == 0) receivedNs = nowRealtimeNs();
        // Nanoseconds become milliseconds: 12,700,000 ns gives 12.7, which time() reports as 12.
        // The wall clock can be set back between send and receive, so a negative difference counts
        // as 0.
        rttMs_ = std::max(0.0, static_cast<double>(receivedNs - sentNs_) / 1e6);
        echoed_ = true;
        done_ = true;
        ::close(socket_);
        socket_ = -1;
        return true;
    }
}

int IcmpPing::time() const {
    if (!done_) return -1;
    if (!echoed_) return kNoEcho;
    return static_cast<int>(std::floor(rttMs_));
}

}  // namespace heist
