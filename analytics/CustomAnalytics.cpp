/*
 * Builds event names from level labels and numbers and hands them to the analytics client. Within
 * each builder the event is sent before its "Analytics:" lines are logged, so those lines appear
 * only if the client did not throw. The builders keep no state between calls.
 */
#include "analytics/CustomAnalytics.h"

#include <exception>
#include <functional>

#include "platform/analytics_sdk/AnalyticsSdk.h"
#include "platform/core/Log.h"

namespace heist {

namespace {
// The views are copied into the result before the call returns, so temporaries are fine as parts.
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (auto p : parts) s += p;
    return s;
}

/// Runs the sending part of a builder; a failure becomes a log line, never an exception.
void guarded(const std::function<void()>& body) {
    // Two handlers are needed, since a thrown value that is not a std::exception would pass the
    // first.
    try {
        body();
    } catch (const std::exception& e) {
        Log::error(std::string("Analytics: Error in Analytics: ") + e.what());
    } catch (...) {
        Log::error("Analytics: Error in Analytics: unknown error");
    }
}

void send(const std::string& name) {
    AnalyticsSdk::instance().logEvent(name);
}
}  // namespace

// Replaces one for one without merging, so two blanks in a row become "__"; tabs and other
// whitespace stay.
std::string CustomAnalytics::blanksToUnderscores(std::string_view label) {
    std::string s(label);
    for (char& c : s)
        if (c == ' ') c = '_';
    return s;
}

// Level "Bank Job" with number "3" is sent as "level_started_Bank Job_3", while the overload with
// a world sends "level_started_Bank_Job_3". The first log line is outside the guard and is written
// before anything is sent.
void CustomAnalytics::logLevelStarted(std::string_view level, std::string_view levelNo) {
    Log::info(cat({"level  ", level}));
    guarded([&] {
        send(cat({"level_started_", level, "_", levelNo}));
        Log::info(cat({"Analytics: level_started", level, "_", levelNo}));
        Log::info(cat({"Analytics: logLevelStarted:", level, ":", levelNo}));
    });
}

void CustomAnalytics::logLevelStarted(std::string_view /*world*/, std::string_view level,
                                      std::string_view levelNo) {
    std::string l = blanksToUnderscores(level);
    guarded([&] {
        send(cat({"level_started_", l, "_", levelNo}));
        Log::info(cat({"Analytics: level_started", l, "_", levelNo}));
    });
}

void CustomAnalytics::logLevelFailed(std::string_view level, std::string_view levelNo) {
    std::string l = blanksToUnderscores(level);
    guarded([&] {
        send(cat({"level_failed_", l, "_", levelNo}));
        Log::info(cat({"Analytics: level_failed_", l, "_", levelNo}));
    });
}

// The world appears only in the extra log line, so equal levels of two worlds share one event
// name.
void CustomAnalytics::logLevelFailed(std::string_view world, std::string_view level,
                                     std::string_view levelNo) {
    std::string l = blanksToUnderscores(level);
    guarded([&] {
        send(cat({"level_failed_", l, "_", levelNo}));
        Log::info(cat({"Analytics: level_failed_", l, "_", levelNo}));
        Log::info(cat({"Analytics: logLevelFailed:", world, ":", l, ":", levelNo}));
    });
}

void CustomAnalytics::logLevelCompleted(std::string_view level, std::string_view levelNo) {
    std::string l = blanksToUnderscores(level);
    guarded([&] {
        send(cat({"level_completed_", l, "_", levelNo}));
        Log::info(cat({"Analytics: level_completed_", l, "_", levelNo}));
    });
}

void CustomAnalytics::logLevelCompleted(std::string_view /*world*/, std::string_view level,
                                        std::string_view levelNo) {
    // The label is passed on unchanged, because the called overload rewrites its blanks.
    logLevelCompleted(level, levelNo);
}

// No prefix is added, so "Shop Opened" is sent as "Shop_Opened".
void CustomAnalytics::logDesignEvent(std::string_view eventName) {
    std::string n = blanksToUnderscores(eventName);
    guarded([&] {
        send(n);
        Log::info("Analytics: " + n);
    });
}

}  // namespace heist
