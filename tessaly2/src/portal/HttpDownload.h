#pragma once
// One URL fetched with an HTTP GET into a local file, on a worker thread of
// its own. The owner starts it, polls isRunning, and once that has gone
// false reads the outcome: completed, or an error text. It can resume a
// partial file with a server that speaks the offset protocol: the request
// gets "&offset=" and the file's length, and a resuming server's answer
// starts with "PRES" and the offset it resumes from (32 bits, little-endian).

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace tessaly2 {

class HttpDownload {
public:
    static constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; vantu)";
    static constexpr uint32_t kDefaultConnectTimeoutMs = 10000;
    static constexpr uint32_t kDefaultTransferTimeoutMs = 60000;

    HttpDownload() = default;
    HttpDownload(const HttpDownload&) = delete;
    HttpDownload& operator=(const HttpDownload&) = delete;
    // Stops a running transfer first.
    virtual ~HttpDownload();

    // Splits "http://host/object" (the host may name a port) and begins;
    // "Bad URL" and false when it does not split or names another scheme. An empty local path keeps
    // nothing of the answer (and cannot resume).
    bool start(const std::string& url, const std::string& localPath, uint32_t expectedSize, bool resume);
    // Stops a running transfer, then starts the worker. "Bad URL" and false
    // when the host or the object is refused (platform::isValidHttpHost and
    // isValidHttpObject); an error text and false when no thread could start.
    bool begin(const std::string& host, const std::string& object, const std::string& localPath,
               uint32_t expectedSize, bool resume);
    // Ends a running transfer through the flag that it checks, and waits
    // for the worker. The error text then says it was stopped.
    void stop();
    // For the transfers begun afterwards; 0 leaves that limit out.
    void setTimeouts(uint32_t connectMs, uint32_t transferMs);

    bool isRunning() const { return m_running.load(); }

    // The outcome of the last transfer; read it once isRunning is false.
    bool isCompleted() const;
    uint32_t getStatus() const;
    uint64_t getReceived() const;
    uint64_t getTotalLength() const;
    std::string getErrorText() const;

    // Test seam: the next begin finds that no thread can be started.
    static void failNextThreadStartForTesting();

private:
    class Receiver;

    void run(); // worker
    void transfer();
    void closeFile();
    void fail(const std::string& text);

    // Set by begin; read by the worker while it runs.
    std::string m_host;
    std::string m_object;
    std::string m_localPath;
    uint32_t m_expectedSize = 0;
    uint32_t m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    uint32_t m_transferTimeoutMs = kDefaultTransferTimeoutMs;
    // The worker's own while it runs.
    std::FILE* m_file = nullptr;
    bool m_resume = false;
    bool m_resumeRefused = false;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;

    mutable std::mutex m_resultLock;
    bool m_completed = false;   // guarded by m_resultLock
    uint32_t m_status = 0;      // guarded by m_resultLock
    uint64_t m_received = 0;    // guarded by m_resultLock
    uint64_t m_totalLength = 0; // guarded by m_resultLock
    std::string m_errorText;    // guarded by m_resultLock
};

} // namespace tessaly2
