#pragma once
// CustomAnalytics: the builders of analytics event names. Each builder assembles one name by
// plain concatenation, sends it through the analytics client and writes debug-log lines about
// it. A failure of the client inside a builder is caught and logged as
// "Analytics: Error in Analytics: <what>"; the caller never sees it.
//
// Label rewriting: where a builder says "blanks to underscores", every blank of the label
// becomes "_" before the name is built; elsewhere the label is used unchanged.
#include <string>
#include <string_view>

namespace heist {

class CustomAnalytics {
public:
    CustomAnalytics() = delete;

    /// "level_started_" + level + "_" + levelNo; the label keeps its blanks.
    static void logLevelStarted(std::string_view level, std::string_view levelNo);
    /// Same name with the label's blanks rewritten; `world` is not part of the name.
    static void logLevelStarted(std::string_view world, std::string_view level,
                                std::string_view levelNo);
    /// "level_failed_" + level + "_" + levelNo, blanks to underscores.
    static void logLevelFailed(std::string_view level, std::string_view levelNo);
    static void logLevelFailed(std::string_view world, std::string_view level,
                               std::string_view levelNo);
    /// "level_completed_" + level + "_" + levelNo, blanks to underscores.
    static void logLevelCompleted(std::string_view level, std::string_view levelNo);
    static void logLevelCompleted(std::string_view world, std::string_view level,
                                  std::string_view levelNo);
    /// The event name itself, blanks to underscores.
    static void logDesignEvent(std::string_view eventName);

    /// Every blank (one space character) of `label` replaced by "_".
    static std::string blanksToUnderscores(std::string_view label);
};

}  // namespace heist
