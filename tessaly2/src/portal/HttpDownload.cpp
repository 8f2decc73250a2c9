/*
 * Runs one HTTP GET at a time on a worker thread and stores the answer in a local file. start
 * splits the address for begin, which ends the former worker, clears the results and launches run;
 * run calls transfer, where the HTTP client feeds the answer to a Receiver. What begin sets is
 * written while no worker runs and so needs no lock, while the results are kept under m_resultLock
 * because the owner may poll them. When a resume is refused, run fetches the whole resource in a
 * second transfer.
 */
#include "portal/HttpDownload.h"

#include "platform/HttpClient.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tessaly2 {

namespace {

// begin swaps it back to false as it reads it, so one request fails one start.
std::atomic<bool> s_failNextThreadStart{false};

// Four marker bytes and a 32-bit offset.
constexpr size_t kResumeHeaderSize = 8;

bool isHttpScheme(const std::string& scheme)
{
    // Lowers ASCII letters by hand, whatever the locale, so that "HTTP" passes too.
    std::string lower = scheme;
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower == "http";
}

std::string withCode(const char* text, int32_t code)
{
    return std::string(text) + ": " + std::to_string(code);
}

std::string failureText(const platform::HttpOutcome& outcome)
{
    switch (outcome.failure) {
    case platform::HttpFailure::Session:
        return withCode("InternetOpen failed", outcome.code);
    case platform::HttpFailure::Connect:
        return withCode("InternetConnect failed", outcome.code);
    case platform::HttpFailure::Request:
        return withCode("HttpOpenRequest failed", outcome.code);
    case platform::HttpFailure::Send:
        return withCode("HttpSendRequest failed", outcome.code);
    case platform::HttpFailure::Status:
        return withCode("HttpQueryInfo failed", outcome.code);
    case platform::HttpFailure::Read:
        return withCode("InternetReadFile failed", outcome.code);
    case platform::HttpFailure::Cancelled:
        return "Download stopped.";
    case platform::HttpFailure::None:
        break;
    }
    return std::string();
}

} // namespace

// Takes the answer into the local file, the resume header first when the
// request asked to resume. Worker thread.
class HttpDownload::Receiver : public platform::HttpReceiver {
public:
    Receiver(HttpDownload& download, uint64_t fileLength) : m_download(download), m_fileLength(fileLength) {}

    bool onResponse(uint32_t status, int64_t contentLength) override
    {
        {
            // The status is stored before it is judged, so getStatus also tells the code of a
            // rejected answer. The guard's block ends before failWith, which locks the same mutex
            // through fail; a std::mutex cannot be locked twice by one thread.
            std::lock_guard<std::mutex> guard(m_download.m_resultLock);
            m_download.m_status = status;
            // A length of 0 tells no more than none: the expected size stands in.
            m_lengthKnown = contentLength > 0;
            m_download.m_totalLength = m_lengthKnown ? static_cast<uint64_t>(contentLength) : m_download.m_expectedSize;
        }
        if (status < 200 || status >= 300) {
            failWith("HTTP Status Error: " + std::to_string(status));
            return false;
        }
        m_headerPending = m_download.m_resume;
        return true;
    }

    bool onBody(const uint8_t* data, size_t size) override
    {
        // The body may arrive in pieces of any size, so the header gathers across calls. With
        // pieces of 5 and 10 bytes, 5 are taken, then 3, and the last 7 go on to write as data.
        if (m_headerPending) {
            const size_t taken = std::min(kResumeHeaderSize - m_header.size(), size);
            m_header.append(reinterpret_cast<const char*>(data), taken);
            data += taken;
            size -= taken;
            if (m_header.size() < kResumeHeaderSize)
                return true;
            m_headerPending = false;
            if (!takeResumeHeader())
                return false;
        }
        return size == 0 || write(data, size);
    }

    bool hasFailed() const { return m_failed; }
    bool isHeaderPending() const { return m_headerPending; }
    bool isLengthKnown() const { return m_lengthKnown; }

private:
    void failWith(const std::string& text)
    {
        m_failed = true;
        m_download.fail(text);
    }

    bool write(const void* data, size_t size)
    {
        // Without a local file the bytes are only counted. A short write fails before the count,
        // so m_received holds whole pieces only.
        if (m_download.m_file && std::fwrite(data, 1, size, m_download.m_file) != size) {
            failWith(withCode("Failed to write local file", errno));
            return false;
        }
        std::lock_guard<std::mutex> guard(m_download.m_resultLock);
        m_download.m_received += size;
        return true;
    }

    bool cutFile(uint64_t length)
    {
        std::error_code error;
        // Buffered bytes must reach the file before it is cut, or they would land behind the cut
        // later. No seek is needed afterwards: a resumed file is open in append mode, so writes go
        // to its new end. m_file is open here because begin allows a resume only with a local
        // path.
        if (std::fflush(m_download.m_file) == 0)
            std::filesystem::resize_file(m_download.m_localPath, length, error);
        else
            error.assign(errno, std::generic_category());
        if (error) {
            failWith(withCode("Failed to write local file", error.value()));
            return false;
        }
        return true;
    }

    // A server that resumes sends "PRES" and its offset before the data;
    // any other first bytes start the whole resource.
    bool takeResumeHeader()
    {
        if (m_header.compare(0, 4, "PRES") != 0) {
            if (!cutFile(0))
                return false;
            // The 8 bytes held back turned out to be data, and have to go in before the rest of
            // the piece.
            return write(m_header.data(), m_header.size());
        }
        const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(m_header[i])); };
        // Lowest byte first: 10 27 00 00 in hex gives 0x2710, or 10000. The cast to uint8_t keeps
        // bytes from 0x80 up from being sign-extended.
        const uint64_t offset = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
        // The server would go on from bytes the file does not have, and resizing to that length
        // would fill the gap with zeros. The flag makes run start over instead.
        if (offset > m_fileLength) {
            m_download.m_resumeRefused = true;
            return false;
        }
        // An offset below the file's length drops the tail, which the server sends again.
        if (!cutFile(offset))
            return false;
        std::lock_guard<std::mutex> guard(m_download.m_resultLock);
        // Bytes kept in the file count as received, so a known total has to include them: a length
        // of 508 with offset 1000 gives 1500, reached after 500 data bytes.
        uint64_t& total = m_download.m_totalLength;
        if (m_lengthKnown) // the 8 header bytes were counted in the length
            total = total + offset >= kResumeHeaderSize ? total + offset - kResumeHeaderSize : 0;
        else
            total = total > offset ? total - offset : 0;
        m_download.m_received = offset;
        return true;
    }

    HttpDownload& m_download;
    const uint64_t m_fileLength;
    std::string m_header;
    bool m_headerPending = false;
    bool m_lengthKnown = false;
    bool m_failed = false;
};

HttpDownload::~HttpDownload()
{
    // Destroying a std::thread that is still joinable ends the program.
    stop();
}

bool HttpDownload::start(const std::string& url, const std::string& localPath, uint32_t expectedSize, bool resume)
{
    {
        std::lock_guard<std::mutex> guard(m_resultLock);
        m_completed = false;
    }
    // Only plain http is spoken: an https address is refused rather than
    // fetched without its protection.
    const size_t scheme = url.find("://");
    // Without "://" the position is npos, which also fails this test.
    const bool isHttp = scheme == 4 && isHttpScheme(url.substr(0, 4));
    const size_t hostStart = isHttp ? scheme + 3 : std::string::npos;
    // The slash stays with the object: a host of 7 characters begins at 7, and its slash is at 14.
    // An address without a slash after the host is refused.
    const size_t slash = hostStart == std::string::npos ? hostStart : url.find('/', hostStart);
    if (slash == std::string::npos) {
        // The old worker is ended first, so that it cannot write its own outcome over this error.
        stop();
        fail("Bad URL");
        return false;
    }
    return begin(url.substr(hostStart, slash - hostStart), url.substr(slash), localPath, expectedSize, resume);
}

bool HttpDownload::begin(const std::string& host, const std::string& object, const std::string& localPath,
                         uint32_t expectedSize, bool resume)
{
    // Comes before the resets, since a live worker reads the request fields without a lock and
    // would write into the cleared results. A finished worker has to be joined as well: assigning
    // to a joinable std::thread ends the program.
    stop();
    {
        std::lock_guard<std::mutex> guard(m_resultLock);
        m_completed = false;
        m_status = 0;
        m_totalLength = 0;
        m_received = 0;
        m_errorText.clear();
    }
    if (!platform::isValidHttpHost(host) || !platform::isValidHttpObject(object)) {
        fail("Bad URL");
        return false;
    }
    m_host = host;
    m_object = object;
    m_localPath = localPath;
    m_expectedSize = expectedSize;
    m_resume = resume && !localPath.empty();
    m_resumeRefused = false;
    // stop leaves this flag set, and the new transfer would be cancelled at once.
    m_cancel = false;
    // Set before the thread starts; set later, it could overwrite the false of a worker that has
    // already ended, and isRunning would stay true.
    m_running = true;
    try {
        // Throws the type that std::thread itself throws, so the test goes through the real
        // failure path.
        if (s_failNextThreadStart.exchange(false))
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        m_worker = std::thread(&HttpDownload::run, this);
    } catch (const std::system_error& error) {
        m_running = false;
        fail(withCode("Failed to start the download thread", error.code().value()));
        return false;
    }
    return true;
}

void HttpDownload::stop()
{
    // Stays joinable after the worker has ended, so a finished one is collected here too; a second
    // call does nothing.
    if (!m_worker.joinable())
        return;
    m_cancel = true;
    m_worker.join();
}

void HttpDownload::setTimeouts(uint32_t connectMs, uint32_t transferMs)
{
    m_connectTimeoutMs = connectMs;
    m_transferTimeoutMs = transferMs;
}

bool HttpDownload::isCompleted() const
{
    std::lock_guard<std::mutex> guard(m_resultLock);
    return m_completed;
}

uint32_t HttpDownload::getStatus() const
{
    std::lock_guard<std::mutex> guard(m_resultLock);
    return m_status;
}

uint64_t HttpDownload::getReceived() const
{
    std::lock_guard<std::mutex> guard(m_resultLock);
    return m_received;
}

uint64_t HttpDownload::getTotalLength() const
{
    std::lock_guard<std::mutex> guard(m_resultLock);
    return m_totalLength;
}

std::string HttpDownload::getErrorText() const
{
    std::lock_guard<std::mutex> guard(m_resultLock);
    return m_errorText;
}

void HttpDownload::failNextThreadStartForTesting()
{
    s_failNextThreadStart = true;
}

void HttpDownload::fail(const std::string& text)
{
    // Takes the lock itself, so callers must not hold it.
    std::lock_guard<std::mutex> guard(m_resultLock);
    m_completed = false;
    m_errorText = text;
}

void HttpDownload::run()
{
    transfer();
    // The file has to be closed before a second transfer opens the same path, and before m_running
    // turns false and the owner may use it.
    closeFile();
    // Not an error: the server would not resume, so the whole resource comes anew.
    if (m_resumeRefused) {
        m_resumeRefused = false;
        // Without a resume no offset is sent and no header is awaited, so the second transfer
        // cannot be refused in turn.
        m_resume = false;
        transfer();
        closeFile();
    }
    m_running = false;
}

void HttpDownload::transfer()
{
    {
        std::lock_guard<std::mutex> guard(m_resultLock);
        m_status = 0;
        m_received = 0;
    }
    std::string object = m_object;
    uint64_t fileLength = 0;
    if (!m_localPath.empty()) {
        // "a+b" keeps the bytes already there and creates a missing file; "wb" empties it.
        m_file = std::fopen(m_localPath.c_str(), m_resume ? "a+b" : "wb");
        if (!m_file) {
            fail(withCode("Failed to open local file", errno));
            return;
        }
        // The read position of an append stream may begin at 0, so ftell gives the length only
        // after this seek.
        if (m_resume && std::fseek(m_file, 0, SEEK_END) == 0) {
            const long length = std::ftell(m_file);
            fileLength = length > 0 ? static_cast<uint64_t>(length) : 0;
            object += "&offset=" + std::to_string(fileLength);
        }
    }

    platform::HttpGet request;
    request.host = m_host;
    request.object = object;
    request.userAgent = kUserAgent;
    request.connectTimeoutMs = m_connectTimeoutMs;
    request.transferTimeoutMs = m_transferTimeoutMs;
    request.cancel = &m_cancel;
    Receiver receiver(*this, fileLength);
    const platform::HttpOutcome outcome = platform::httpGet(request, receiver);

    if (outcome.failure != platform::HttpFailure::None) {
        fail(failureText(outcome));
        return;
    }
    // Either the receiver has set its own error text, or run will fetch again; no outcome is
    // settled here.
    if (receiver.hasFailed() || m_resumeRefused)
        return;
    if (receiver.isHeaderPending()) { // the answer ended inside the resume header
        m_resumeRefused = true;
        return;
    }
    std::lock_guard<std::mutex> guard(m_resultLock);
    // Only a length from the server can show that the answer was cut short. When the expected size
    // stands in for it, a mismatch is no error.
    if (receiver.isLengthKnown() && m_received != m_totalLength)
        m_errorText = "Connection closed.";
    else
        m_completed = true;
}

void HttpDownload::closeFile()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

} // namespace tessaly2
