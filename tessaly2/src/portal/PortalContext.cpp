/*
 * Keeps the one context of the hosting portal behind an atomic pointer. Creation copies the host's
 * parameters into the report settings, empties a host that fails the check, and passes the
 * settings through the play timer to the report collector, where the two messages read them. An
 * empty host or a zero seed set here later keeps a message from being sent.
 */
#include "portal/PortalContext.h"

#include "core/ConstantRegistry.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "portal/PortalReport.h"

#include <new>
#include <utility>

namespace tessaly2 {

std::atomic<PortalContext*> PortalContext::s_instance{nullptr};

namespace {

// The host parameters are the page's to choose: a value that is not a plain
// host would become part of a request line or a document address.
std::string acceptedHost(const std::string& host)
{
    return platform::isValidHttpHost(host) ? host : std::string();
}

// Without a registry the seed is 0, which switches both messages off, so the registry has to exist
// before create runs.
uint32_t scrambleSeedSetting()
{
    const ConstantRegistry* registry = ConstantRegistry::instance();
    return registry ? static_cast<uint32_t>(registry->getInteger(kScrambleSeedKey)) : 0;
}

} // namespace

PortalContext* PortalContext::create(const std::string&, const std::string&, const std::string&, const std::string&,
                                     bool dataGatheringOn, bool scoresOn, const std::string& gameId,
                                     const std::string& skinnedGameId, const std::string& gameSetId,
                                     const std::string& visitId, const std::string& documentBase,
                                     const std::string& codebaseHost, const std::string& errorPage,
                                     const std::string& adUrl, const std::string& dataGatheringPath,
                                     const std::string& gameInfoPath, HostCommand hostCommand, uint32_t)
{
    // The earlier context goes first, so the two never exist together and a failed build leaves
    // null, not the old one.
    destroy();
    try {
        ReportSettings settings;
        settings.dataGatheringOn = dataGatheringOn;
        settings.scoresOn = scoresOn;
        settings.gameId = gameId;
        settings.skinnedGameId = skinnedGameId;
        settings.gameSetId = gameSetId;
        settings.visitId = visitId;
        settings.pageHost = acceptedHost(extractUrlHost(documentBase));
        settings.codebaseHost = acceptedHost(codebaseHost);
        settings.errorPage = errorPage;
        settings.dataGatheringPath = dataGatheringPath;
        settings.gameInfoPath = gameInfoPath;
        settings.hostCommand = hostCommand;
        settings.scrambleSeed = scrambleSeedSetting();
        s_instance = new PortalContext(std::move(settings), adUrl, hostCommand);
    } catch (const std::bad_alloc&) {
        s_instance = nullptr;
    }
    return s_instance;
}

void PortalContext::destroy()
{
    // The pointer is null before the destructor runs, so instance() does not hand out a context
    // being torn down; a second call deletes null, which does nothing.
    delete s_instance.exchange(nullptr);
}

PortalContext::PortalContext(ReportSettings settings, const std::string& adUrl, HostCommand hostCommand)
    : m_playTimer(std::move(settings)), m_adUrl(adUrl), m_hostCommand(hostCommand)
{
}

bool PortalContext::isIntervalDue()
{
    // The unsigned difference survives the clock's wrap: from a stamp of 4294967000 to a now of
    // 704 is 1000 ms. With an interval of 1 that is not yet due; 1001 ms is.
    const uint32_t now = platform::timeGetTime();
    // Stamped even while off or disarmed, so a later arming does not restart the count.
    if (!m_intervalStampSet) {
        m_intervalStamp = now;
        m_intervalStampSet = true;
    }
    if (m_contactInterval == 0 || !m_intervalArmed)
        return false;
    // In 64 bits: an interval of a few million seconds would overflow 32.
    if (static_cast<uint64_t>(now - m_intervalStamp) > static_cast<uint64_t>(m_contactInterval) * 1000u) {
        m_intervalStamp = now;
        return true;
    }
    return false;
}

int32_t PortalContext::parseContactInterval(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Stays at or below INT32_MAX + 1 between digits, so the next multiplication fits 64 bits.
    // "3000000000" becomes 2147483648 at its last digit and is returned as 2147483647.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX)
            value = INT32_MAX + int64_t{1}; // saturated; more digits change nothing
    }
    if (negative || value == 0)
        return 0;
    return static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : value);
}

std::string extractUrlHost(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return std::string();
    // In "://Ab:81/c" the host starts at 3 and ends at 8, giving "ab:81"; without a slash it runs
    // to the end of the text.
    const size_t start = scheme + 3;
    const size_t end = url.find('/', start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (char& c : host) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return host;
}

} // namespace tessaly2
