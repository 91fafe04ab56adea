#pragma once
// A stand-in collector for the forwarder tests (cpp-httplib, which is slow to compile: only the
// tests that need it include this).
#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/analytics_sdk/SdkTestSupport.h"

namespace heist::test {

/// A stand-in collector on a free loopback port: answers each request with what `answer`
/// returns (status and body) and keeps every request.
class FakeCollector {
public:
    struct Request {
        std::string query;  // the `query` parameter, or empty when the statement is the body
        std::string body;
        int status = 0;
    };
    using Answer = std::function<std::pair<int, std::string>(const Request&, int index)>;

    explicit FakeCollector(Answer answer) : answer_(std::move(answer)) {
        server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Request r{req.has_param("query") ? req.get_param_value("query") : "", req.body};
            std::lock_guard lock(mutex_);
            auto [status, body] = answer_(r, static_cast<int>(requests_.size()));
            r.status = status;
            requests_.push_back(r);
            res.status = status;
            res.set_content(body, "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Bound already: connections wait in the backlog until the thread listens.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FakeCollector() {
        server_.stop();
        thread_.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    /// Event lines of the inserts answered 200, in order.
    std::vector<EventRecord> stored() const {
        std::vector<EventRecord> out;
        for (const Request& r : requests())
            if (r.status == 200 && r.query.rfind("INSERT INTO", 0) == 0)
                for (EventRecord& e : eventsIn(r.body)) out.push_back(std::move(e));
        return out;
    }

private:
    Answer answer_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

}  // namespace heist::test
