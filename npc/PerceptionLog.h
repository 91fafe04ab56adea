#pragma once
// PerceptionLog: "why was I seen". Every time a guard starts an engagement it writes one
// record to the debug log, as a line starting with "perception:", and keeps it; the failure
// screen of a mission lost to a guard shows one line made from it ("Seen by Guard 3 at
// 12.4 m, 18° off his view").
#include <string>

#include "platform/core/Math.h"

namespace heist {

class AI;
class Engine;

struct PerceptionRecord {
    bool valid = false;
    std::string guard;     ///< the guard's object name
    float time = 0;        ///< game seconds
    bool heard = false;    ///< heard (a shot, a fight) rather than seen
    std::string target;    ///< name of what it engaged ("Player", a character's name)
    bool peeking = false;  ///< the target was the player's lean object
    float distance = 0;    ///< eye point to aim point, world units
    float angle = 0;       ///< between the guard's forward and the line to the aim, degrees
    Vec3 eye{0, 0, 0};
    Vec3 aim{0, 0, 0};
    std::string stance;  ///< the player's: "standing", "crouched", "prone", "sprinting"
    float lean = 0;      ///< the player's lean amount, -1 .. 1
    std::string weapon;  ///< heard: the player's weapon
    float range = 0;     ///< heard: the guard's listening range
};

class PerceptionLog {
public:
    /// Makes the record of `guard` starting an engagement now, keeps it on the guard and as
    /// the engine's last, and writes its log line.
    static void record(AI& guard);
    /// The debug-log line of a record ("perception: Guard 3 seen Player at 12.4 m ...").
    static std::string logLine(const PerceptionRecord& r);
    /// The one line for the failure screen ("Seen by Guard 3 at 12.4 m, 18° off his view").
    static std::string failureLine(const PerceptionRecord& r);
    /// The last record made in `engine`, or an invalid one.
    static const PerceptionRecord& last(const Engine& engine);
};

}  // namespace heist
