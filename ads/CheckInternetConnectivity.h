#pragma once
// CheckInternetConnectivity: the connectivity probe. One probe runs at a time; a request made
// while one runs is dropped and its answer never comes.
//
// A probe pings `target` and checks, every 0.05 seconds of real time, whether the ping has
// finished, adding the frame's scaled delta time to its counter each time: it gives up when
// the counter reaches `timeOut` (so it waits in real time but counts in game time, and
// stands still while the game is paused). It passes when the counter is below `timeOut` and
// the ping's time in whole milliseconds is below 120. A ping that ends without an echo (the
// kernel refuses unprivileged ICMP, say) reports a time that never passes.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

/// The probe's ping as its answer reports it.
struct ProbePing {
    std::string target;
    bool done = false;
    /// The platform's time in whole milliseconds: -1 while running, a time that never passes
    /// (Ping::kNoEcho) after an end without an echo.
    int time = -1;
};

class CheckInternetConnectivity : public ScriptComponent {
public:
    using Answer = std::function<void(bool passed, const ProbePing& ping)>;

    /// The probe every caller uses: the first live one.
    static inline Ref<CheckInternetConnectivity> _instance;
    /// The registered probe, or null.
    static CheckInternetConnectivity* live() { return _instance.get(); }

    /// Limit of the probe's time counter (game seconds, counted as described above).
    float timeOut = 1;
    /// The ping's target, an IPv4 address; a setting (this machine by default, so that no
    /// packet leaves it until a real address is configured).
    std::string target = "127.0.0.1";
    /// Pings whose time in whole milliseconds is below this pass.
    static constexpr int kPassBelowMs = 120;

    void onCreate() override;
    void onDisable() override;

    /// Runs one probe; `action` gets the answer later (or never, when the probe is busy).
    void CheckInternetConnection(Answer action);
    [[nodiscard]] bool busy() const { return busy_; }
    float counter() const { return tempTime; }

    static void reflect(TypeBuilder<CheckInternetConnectivity>& t);

private:
    struct Pinging;  // the platform's ping, when this build has one
    Routine probeRoutine();
    bool pingDone();
    void PingFinished();

    float tempTime = 0;
    bool busy_ = false;
    Answer answer_;
    std::shared_ptr<Pinging> ping_;
    ProbePing last_;
    RoutineHandle routine_;
};

}  // namespace heist
