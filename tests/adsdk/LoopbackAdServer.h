#pragma once
// A VAST ad server on 127.0.0.1 for tests (cpp-httplib): answers each path with what the test
// set for it (a body, a status, an optional delay) and records every request, so tests can
// check what was asked for and how often. Unknown paths answer 404.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace heist::test {

class LoopbackAdServer {
public:
    struct Request {
        std::string path;
        std::multimap<std::string, std::string> query;
    };

    LoopbackAdServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Route route;
            bool found = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                Request r;
                r.path = req.path;
                for (const auto& [k, v] : req.params) r.query.emplace(k, v);
                requests_.push_back(std::move(r));
                // A route for the request's placement, if one is set, else the path's.
                auto it =
                    req.has_param("placement")
                        ? routes_.find(req.path + "?placement=" + req.get_param_value("placement"))
                        : routes_.end();
                if (it == routes_.end()) it = routes_.find(req.path);
                if (it != routes_.end()) {
                    route = it->second;
                    found = true;
                }
            }
            if (route.delaySeconds > 0) {
                // A slow server: answers late, or not at all once the test is over.
                std::unique_lock<std::mutex> lock(mutex_);
                stopWait_.wait_for(lock, std::chrono::duration<double>(route.delaySeconds),
                                   [this] { return stopping_; });
            }
            if (!found) {
                res.status = 404;
                return;
            }
            res.status = route.status;
            res.set_content(route.body, route.type.c_str());
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Bound and listening already: connections made before the thread accepts them wait.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() is a no-op until the server runs: a test that ends at once would otherwise
        // leave the thread listening for ever.
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~LoopbackAdServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        stopWait_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    LoopbackAdServer(const LoopbackAdServer&) = delete;
    LoopbackAdServer& operator=(const LoopbackAdServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void serve(const std::string& path, std::string body, int status = 200, double delaySeconds = 0,
               std::string type = "application/xml") {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = Route{std::move(body), std::move(type), status, delaySeconds};
    }
    /// Answers `path` asked for `placement` (the ad client's query parameter) with `body`.
    void servePlacement(const std::string& path, const std::string& placement, std::string body,
                        int status = 200, double delaySeconds = 0) {
        serve(path + "?placement=" + placement, std::move(body), status, delaySeconds);
    }
    void serveFile(const std::string& path, const std::string& file, const std::string& type) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        serve(path, s.str(), 200, 0, type);
    }
    int hits(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& r : requests_) n += r.path == path;
        return n;
    }
    /// Requests of `path` for `placement`.
    int hits(const std::string& path, const std::string& placement) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        for (const auto& r : requests_) {
            auto it = r.query.find("placement");
            n += r.path == path && it != r.query.end() && it->second == placement;
        }
        return n;
    }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    std::size_t requestCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_.size();
    }

private:
    struct Route {
        std::string body, type;
        int status = 200;
        double delaySeconds = 0;
    };
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopWait_;
    bool stopping_ = false;
    std::map<std::string, Route> routes_;
    std::vector<Request> requests_;
};

}  // namespace heist::test
