/*
 * Serves canned answers from a single accept loop on a background thread. The constructor is
 * listening before that thread starts, so clients can connect as soon as it returns. For each
 * connection the loop reads a request head, looks up the answer and records the request under
 * `m_lock`, then replies with the lock released. `m_changed` signals both new requests and the
 * stop, and every wait on it rechecks its own condition. Socket waits are short polls, so the
 * destructor's join is not held up by an idle client.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <chrono>
#include <stdexcept>

namespace korvane::testing {

namespace {

// Upper bound on one poll, and so on how long a quiet socket delays noticing the stop.
constexpr int kPollMs = 20;
// Tested before each read, so a head can still grow past this by one 4096-byte buffer.
constexpr size_t kMaxHead = 64 * 1024;

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Takes the head without its closing blank line, so the last header has no line end and finishes
// the loop. "GET /a?b=1 HTTP/1.1" has its spaces at 3 and 10, giving the target "/a?b=1". A
// request line with fewer than two spaces leaves method, target and version empty, but the headers
// are still read.
RecordedRequest parseHead(const std::string& head)
{
    RecordedRequest request;
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t a = first.find(' ');
    const size_t b = first.find(' ', a == std::string::npos ? a : a + 1);
    if (a != std::string::npos && b != std::string::npos) {
        request.method = first.substr(0, a);
        request.target = first.substr(a + 1, b - a - 1);
        request.version = first.substr(b + 1);
    }
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        // Only the first colon splits, so a Host value keeps its port. A repeated name keeps the
        // last value.
        if (colon != std::string::npos)
            request.headers[lowerCase(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
    }
    return request;
}

void sendAll(int connection, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would kill the test process.
        const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return; // the client went away
        sent += static_cast<size_t>(n);
    }
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    // A proxy set in the environment would take the requests elsewhere.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        throw std::runtime_error("no socket for the test server");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system picks a free port
    socklen_t size = sizeof address;
    // getsockname replaces the zero port in `address` with the one the system picked.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(m_listener);
        // The destructor does not run when the constructor throws, so the socket is closed just
        // before.
        throw std::runtime_error("the test server could not listen");
    }
    m_port = ntohs(address.sin_port);
    // Started last, because serve() uses the listener at once.
    m_thread = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    // Wakes a pause in progress, such as a delayed answer. The listener is closed only after the
    // join, as the thread still polls it until then.
    m_changed.notify_all();
    m_thread.join();
    ::close(m_listener);
}

void LocalHttpServer::answer(const std::string& targetOrPath, HttpAnswer answer)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers[targetOrPath] = std::move(answer);
}

std::string LocalHttpServer::host() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string LocalHttpServer::url(const std::string& pathAndQuery) const
{
    return "http://" + host() + pathAndQuery;
}

std::vector<RecordedRequest> LocalHttpServer::requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

// Counts requests since construction, not since the call, so a count already reached returns true
// at once.
bool LocalHttpServer::waitForRequests(size_t count, uint32_t limitMs) const
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(limitMs),
                              [&] { return m_requests.size() >= count; });
}

// With 0 this is a plain check of the stop flag. A wake-up caused by a recorded request does not
// end the wait early, since the predicate looks only at the flag.
bool LocalHttpServer::pause(uint32_t milliseconds) const
{
    std::unique_lock<std::mutex> guard(m_lock);
    return !m_changed.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return m_stopping; });
}

void LocalHttpServer::serve()
{
    while (pause(0)) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        handle(connection);
        ::close(connection);
    }
}

void LocalHttpServer::handle(int connection)
{
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > kMaxHead || !pause(0))
            return;
        pollfd waiting{connection, POLLIN, 0};
        if (::poll(&waiting, 1, kPollMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        // The client closed or failed before its head was complete; such a request is neither
        // recorded nor answered.
        if (n <= 0)
            return;
        head.append(buffer, static_cast<size_t>(n));
    }

    RecordedRequest request = parseHead(head.substr(0, head.find("\r\n\r\n")));
    HttpAnswer answer;
    // Overrides the struct's default of 200 for a target without an entry.
    answer.status = 404;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The exact target wins: "/a?x=1" is tried first, then "/a".
        auto found = m_answers.find(request.target);
        if (found == m_answers.end())
            found = m_answers.find(request.path());
        if (found != m_answers.end())
            answer = found->second;
        // Recorded before the reply goes out, so a client that has its answer will find the
        // request in requests(). The move comes after the last use of `request`.
        m_requests.push_back(std::move(request));
    }
    m_changed.notify_all();
    // Runs outside the lock because pause() takes it too. A stop during the delay closes the
    // connection without a reply.
    if (answer.delayMs && !pause(answer.delayMs))
        return;

    std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\n";
    for (const auto& [name, value] : answer.headers)
        reply += name + ": " + value + "\r\n";
    if (answer.contentLength == HttpAnswer::kBodySize)
        reply += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    else if (answer.contentLength != HttpAnswer::kNoLength)
        reply += "Content-Length: " + std::to_string(answer.contentLength) + "\r\n";
    reply += "Connection: close\r\n\r\n" + answer.body;
    sendAll(connection, reply);
    ::shutdown(connection, SHUT_WR);
}

} // namespace korvane::testing
