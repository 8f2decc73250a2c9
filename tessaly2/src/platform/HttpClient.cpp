/*
 * Checks an address, builds a plain http URL from it and runs one blocking GET through libcurl.
 * The callbacks run on the calling thread inside curl_easy_perform and pass the final status, then
 * the body, to the HttpReceiver. They share a Transfer, which records how far the request got and
 * who ended it. Afterwards httpGet combines those marks with libcurl's code to tell success, a
 * stop by the receiver and the kinds of failure apart. The checks come first because host and
 * object are pasted into the URL unchanged.
 */
#include "platform/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <mutex>

namespace tessaly2::platform {

namespace {

// Compares ranges directly, which ignores the locale and accepts negative char values, for which
// std::isdigit is undefined.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetterOrDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isValidPort(std::string_view digits)
{
    // Five digits at most keep the value at 99999 or below, so it cannot overflow. "65536" and "0"
    // fail the range test at the end, while "00080" passes as 80.
    if (digits.empty() || digits.size() > 5)
        return false;
    uint32_t value = 0;
    for (const char c : digits) {
        if (!isDigit(c))
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value >= 1 && value <= 65535;
}

bool isAddress(int family, std::string_view text)
{
    // inet_pton needs a terminated string, which a string_view does not promise. It returns 1 only
    // for a well-formed address; the 16 bytes fit IPv6, the larger of the two families.
    const std::string terminated(text);
    unsigned char address[16];
    return inet_pton(family, terminated.c_str(), address) == 1;
}

// Labels of letters, digits and inner hyphens, joined by dots. All-digit
// labels make an IPv4 address, which must then be a well-formed one.
bool isValidHostName(std::string_view name)
{
    if (name.empty() || name.size() > 253)
        return false;
    bool allDigits = true;
    size_t start = 0;
    // The "<=" gives a trailing dot its own empty label: for "a." the second round starts at 2,
    // the size, finds nothing and refuses the name. After a normal last label, start is size + 1
    // and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find('.', start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view label = name.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label) {
            if (!isLetterOrDigit(c) && c != '-')
                return false;
            allDigits = allDigits && isDigit(c);
        }
        start = end + 1;
    }
    // "1.2.3" has only digits, so it must pass as IPv4 and fails; "1.2.3.a" is judged as a name
    // and passes.
    return !allDigits || isAddress(AF_INET, name);
}

// Several threads may make their first request together; call_once makes the others wait until the
// global set-up has finished.
void initialiseLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lives on httpGet's stack for the length of the transfer. Plain bools are enough because only the
// requesting thread touches them; the cancel flag is atomic because another thread sets it.
struct Transfer {
    HttpReceiver& receiver;
    const std::atomic<bool>* cancel;
    CURL* easy;
    bool sent = false;
    bool responded = false;
    bool endedByReceiver = false;
    bool cancelled = false;

    // Remembers a cancel once seen, so clearing the flag later does not change the reason that
    // failureOf() reports.
    bool isCancelled()
    {
        cancelled = cancelled || (cancel && cancel->load());
        return cancelled;
    }
};

// Connected (or reused) and about to send.
int onRequestReady(void* user, char*, char*, int, int)
{
    // Lets failureOf() tell a failed connect from a failure after it.
    static_cast<Transfer*>(user)->sent = true;
    return CURL_PREREQFUNC_OK;
}

// Headers come a line at a time; the empty line ends a block of them.
size_t onHeaderLine(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    const std::string_view line(data, length);
    // Returning the full length accepts a line; any other count makes libcurl abort the transfer.
    if (line != "\r\n" && line != "\n")
        return length;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200)
        return length; // an interim answer; the final one follows
    curl_off_t contentLength = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
    // Set before the checks below, so a failure from here on counts as one of reading the body.
    transfer.responded = true;
    if (transfer.isCancelled())
        return 0;
    if (!transfer.receiver.onResponse(static_cast<uint32_t>(status), static_cast<int64_t>(contentLength))) {
        transfer.endedByReceiver = true;
        return 0;
    }
    return length;
}

size_t onBodyBytes(char* data, size_t size, size_t count, void* user)
{
    Transfer& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Here 0 equals the length and so means success, not an abort; the receiver is spared an empty
    // call.
    if (length == 0)
        return 0;
    if (transfer.isCancelled())
        return 0;
    if (!transfer.receiver.onBody(reinterpret_cast<const uint8_t*>(data), length)) {
        // Ending by the receiver and a cancel both reach libcurl as a short write, so this mark is
        // needed to tell them apart.
        transfer.endedByReceiver = true;
        return 0;
    }
    return length;
}

// Called often while data flows and about once a second while it waits.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->isCancelled() ? 1 : 0;
}

// The order matters: a cancel comes first because it surfaces as an ordinary abort, then codes
// with a fixed meaning, then progress. A timeout is Connect before the request is sent, Send while
// waiting for the answer and Read once the headers are in.
HttpFailure failureOf(CURLcode code, const Transfer& transfer)
{
    if (transfer.cancelled)
        return HttpFailure::Cancelled;
    switch (code) {
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
        return HttpFailure::Session;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        // Once the request is out, the complaint is about the reply, not the address.
        return transfer.sent ? HttpFailure::Status : HttpFailure::Request;
    default:
        break;
    }
    if (transfer.responded)
        return HttpFailure::Read;
    if (!transfer.sent)
        return HttpFailure::Connect;
    if (code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_GOT_NOTHING)
        return HttpFailure::Status;
    return HttpFailure::Send;
}

} // namespace

bool isValidHttpHost(std::string_view host)
{
    std::string_view name = host;
    std::string_view port;
    bool hasPort = false;
    // Brackets are handled apart because the colons inside would confuse the port split. In
    // "[::1]:8080" the bracket closes at 4, the address is "::1" and the port "8080".
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos || !isAddress(AF_INET6, host.substr(1, close - 1)))
            return false;
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            port = rest.substr(1);
            hasPort = true;
        }
        return !hasPort || isValidPort(port);
    }
    // Splitting at the first colon refuses an unbracketed "::1", whose name part is empty. hasPort
    // keeps "host:" from passing as a host without a port.
    const size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
        hasPort = true;
    }
    return isValidHostName(name) && (!hasPort || isValidPort(port));
}

bool isValidHttpObject(std::string_view object)
{
    if (object.empty() || object.front() != '/')
        return false;
    for (const char c : object) {
        // Bytes above 0x7F are refused whether char is signed or not: they are either negative,
        // below the space, or greater than "~".
        if (c <= ' ' || c > '~' || c == '#')
            return false;
    }
    return true;
}

HttpOutcome httpGet(const HttpGet& request, HttpReceiver& receiver)
{
    if (!isValidHttpHost(request.host) || !isValidHttpObject(request.object))
        return {HttpFailure::Request, CURLE_URL_MALFORMAT, false};
    initialiseLibraryOnce();
    CURL* easy = curl_easy_init();
    if (!easy)
        return {HttpFailure::Session, CURLE_FAILED_INIT, false};

    Transfer transfer{receiver, request.cancel, easy};
    const std::string url = "http://" + request.host + request.object;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, request.userAgent.c_str());
    // Signals would reach whichever thread the process gave them to.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // curl_easy_setopt is variadic and reads these options as long, so the casts are required.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.transferTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onRequestReady);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBodyBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this line a cancel would go unseen while no data
    // arrives.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(easy);
    curl_easy_cleanup(easy);

    // A body cut short counts as success unless a cancel was seen; then it falls through to
    // failureOf().
    if (code == CURLE_OK || (code == CURLE_PARTIAL_FILE && !transfer.cancelled))
        return {};
    if (transfer.endedByReceiver && !transfer.cancelled)
        return {HttpFailure::None, 0, true};
    return {failureOf(code, transfer), static_cast<int32_t>(code), false};
}

} // namespace tessaly2::platform
