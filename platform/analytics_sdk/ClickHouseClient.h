#pragma once
// ClickHouseClient: the requests the analytics path makes of a ClickHouse server's HTTP
// interface (libcurl): inserting event lines, creating the event table from schema.sql, and
// queries whose answer is read back.
//
// One client per thread. The address is the server's HTTP root, e.g. http://127.0.0.1:18123; it
// may carry credentials (http://user:password@host:port), which messages never show.
#include <functional>
#include <string>
#include <string_view>

namespace heist {

struct CollectorReply {
    long status = 0;    ///< HTTP status; 0 when no answer came
    std::string body;   ///< the answer (a query's rows, or the server's error text)
    std::string error;  ///< empty on success, else what went wrong, for log lines
    bool ok() const { return error.empty(); }
    /// ClickHouse's error code ("Code: 60, ...") of an error answer, else 0.
    int serverCode() const;
};

class ClickHouseClient {
public:
    /// The server's error code for a table that does not exist.
    static constexpr int kUnknownTable = 60;

    explicit ClickHouseClient(std::string address);
    ~ClickHouseClient();
    ClickHouseClient(const ClickHouseClient&) = delete;
    ClickHouseClient& operator=(const ClickHouseClient&) = delete;

    /// Limits of one request, in seconds of real time.
    void setTimeouts(double connectSeconds, double totalSeconds);
    /// A request in progress gives up soon after `giveUp` returns true (checked several times a
    /// second during a transfer).
    void setAbortCheck(std::function<bool()> giveUp) { giveUp_ = std::move(giveUp); }

    /// INSERT INTO `table` FORMAT JSONEachRow with `lines` (one JSON object per line).
    CollectorReply insertLines(std::string_view table, std::string_view lines);
    /// Runs one statement (sent as the request body); a SELECT's rows come back in `body`.
    CollectorReply run(std::string_view sql);
    /// Creates the event table `table` from schema.sql when it does not exist.
    CollectorReply createEventTable(std::string_view table);

    const std::string& address() const { return address_; }

private:
    CollectorReply post(const std::string& url, std::string_view body);
    std::string address_;
    void* curl_ = nullptr;  // CURL*
    long connectMs_ = 2000;
    long totalMs_ = 30000;
    std::function<bool()> giveUp_;
};

/// True for a table name the requests may carry as it stands: `name` or `database.name`, each
/// part letters, digits and underscores, not starting with a digit.
bool isEventTableName(std::string_view table);

/// The CREATE TABLE statement of schema.sql for a table named `table`.
std::string eventTableStatement(std::string_view table);

/// `address` with any user name and password taken out, for messages.
std::string redactedAddress(std::string_view address);

}  // namespace heist
