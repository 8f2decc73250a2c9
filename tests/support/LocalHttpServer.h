#pragma once
// An HTTP server for tests on 127.0.0.1 at a free port, run by a thread of
// its own from construction to destruction. It records every request and
// answers each one from a table by target or path: a status with its headers and body,
// after a delay when asked, with a content length that may be left out or
// promise more than the body holds (the connection then closes early).
// Requests without an entry get 404. One connection at a time, each closed
// after its answer.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace korvane::testing {

struct HttpAnswer {
    static constexpr int64_t kBodySize = -2;
    static constexpr int64_t kNoLength = -1;

    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; // after the status line, in order
    // Content-Length: the body's size; kNoLength sends none; any other
    // value is sent as it is, whatever the body holds.
    int64_t contentLength = kBodySize;
    uint32_t delayMs = 0; // before the status line; the server's stop cuts it short
};

struct RecordedRequest {
    std::string method;
    std::string target; // as the request line gives it: path and query
    std::string version;
    std::map<std::string, std::string> headers; // names in lower case

    // The target up to its "?".
    std::string path() const { return target.substr(0, target.find('?')); }
};

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // The answer for every later request of the target (path and query),
    // or of the path (the target up to "?") when no target matches.
    void answer(const std::string& targetOrPath, HttpAnswer answer);

    uint16_t port() const { return m_port; }
    // "127.0.0.1:port"
    std::string host() const;
    // "http://127.0.0.1:port" + pathAndQuery
    std::string url(const std::string& pathAndQuery) const;

    std::vector<RecordedRequest> requests() const;
    // Waits until `count` requests have come in; false when `limitMs` ran out first.
    bool waitForRequests(size_t count, uint32_t limitMs) const;

private:
    void serve();
    void handle(int connection);
    bool pause(uint32_t milliseconds) const; // false when the server stops

    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;                     // guarded by m_lock
    std::map<std::string, HttpAnswer> m_answers; // guarded by m_lock
    std::vector<RecordedRequest> m_requests;     // guarded by m_lock
};

} // namespace korvane::testing
