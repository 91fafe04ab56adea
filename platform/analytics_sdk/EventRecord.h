#pragma once
// Reading event lines back: the event file, the spool, or the rows a collector returns in
// JSONEachRow form. The one place that parses JSON.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace heist {

struct EventRecord {
    long long t = 0;  ///< unix seconds
    std::string session;
    std::uint64_t seq = 0;  ///< 0 when the line has none (files written before ids)
    std::int64_t ms = 0;    ///< the run's clock; t * 1000 when the line has none
    std::string name;
};

/// Parses one event line. Numbers may also come as decimal strings (ClickHouse quotes 64-bit
/// integers). False with `error` set when the line is not an event object.
bool parseEventRecord(std::string_view line, EventRecord& out, std::string& error);

struct EventLines {
    std::vector<EventRecord> events;
    std::size_t badLines = 0;
    std::string firstBad;  ///< "<source>:<line>: <what>" of the first bad line
};

/// Every event of `text`, one per line; empty lines are skipped, bad ones counted.
EventLines readEventLines(std::string_view text, std::string_view source);

}  // namespace heist
