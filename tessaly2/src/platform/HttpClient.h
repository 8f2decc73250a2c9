#pragma once
// HTTP GET over libcurl's easy interface, plain http only: the port that the
// address names, a timeout on the connect and one on the whole transfer,
// redirects not followed (a 3xx is an answer like any other), and a cancel
// flag that the transfer checks while it waits. One request runs on the
// calling thread; several threads may each run one at the same time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly2::platform {

// A host name, a dotted IPv4 address or a bracketed IPv6 address, with an
// optional ":port" of 1 to 65535. Anything else is refused (a path, a query,
// a fragment, a user part, a backslash, a space, a control character): the
// text becomes part of the request, where CR or LF would start a line of
// their own.
bool isValidHttpHost(std::string_view host);
// A path with its query, from the leading "/": printable ASCII without
// spaces or "#"; other bytes must come percent-encoded.
bool isValidHttpObject(std::string_view object);

struct HttpGet {
    std::string host;   // as isValidHttpHost takes it
    std::string object; // as isValidHttpObject takes it
    std::string userAgent;
    uint32_t connectTimeoutMs = 0;  // 0: the library's own limit
    uint32_t transferTimeoutMs = 0; // the whole request, connect included; 0: none
    // When it turns true, the transfer ends at its next look (within about
    // a second while it waits for the server). Null: never cancelled.
    const std::atomic<bool>* cancel = nullptr;
};

// What the answer brings, in order, on the thread that runs the request.
class HttpReceiver {
public:
    // The final status (interim 1xx answers are not told) and the content
    // length, -1 when the answer gives none. False ends the transfer here.
    virtual bool onResponse(uint32_t status, int64_t contentLength) = 0;
    // The next bytes of the body. False ends the transfer here.
    virtual bool onBody(const uint8_t* data, size_t size) = 0;

protected:
    ~HttpReceiver() = default;
};

// Where a transfer failed: making the session, connecting, forming the
// request (an address the checks above refuse), sending it and waiting for
// the answer, reading a status line, reading the body, or cancelled.
enum class HttpFailure { None, Session, Connect, Request, Send, Status, Read, Cancelled };

struct HttpOutcome {
    HttpFailure failure = HttpFailure::None;
    int32_t code = 0;             // the library's error number; 0 with None
    bool endedByReceiver = false; // a receiver's false ended it (no failure)
};

// Runs the request and returns when it has ended. A body that stops before
// its content length is no failure here: the receiver has counted what came.
HttpOutcome httpGet(const HttpGet& request, HttpReceiver& receiver);

} // namespace tessaly2::platform
