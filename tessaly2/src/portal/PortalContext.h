#pragma once
// What the game keeps of the portal that hosts it: whether play data may be
// gathered and scores sent, the ids of the game, skin, game set and visit,
// the page's and the server's hosts, the advertisement address, the way to
// send the host a command, and the contact interval. Owns the play timer.
// One per game, made by start-up and destroyed by teardown (host thread);
// read and changed on the game thread in between.

#include "portal/PlayTimer.h"
#include "portal/ReportCollector.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tessaly2 {

class PortalContext {
public:
    // Makes the context (replacing any earlier one) and publishes it; null
    // when memory ran out. The language, country, look and feel, working
    // folder and start time are taken and not used. The codebase host and
    // the host of the document base are kept only when they are a plain
    // host with an optional port (platform::isValidHttpHost); otherwise
    // they are empty and nothing is sent there. The seed of the messages'
    // scrambling comes from the constant registry (kScrambleSeedKey).
    static PortalContext* create(const std::string& language, const std::string& country,
                                 const std::string& lookAndFeel, const std::string& workingDir, bool dataGatheringOn,
                                 bool scoresOn, const std::string& gameId, const std::string& skinnedGameId,
                                 const std::string& gameSetId, const std::string& visitId,
                                 const std::string& documentBase, const std::string& codebaseHost,
                                 const std::string& errorPage, const std::string& adUrl,
                                 const std::string& dataGatheringPath, const std::string& gameInfoPath,
                                 HostCommand hostCommand, uint32_t startTime);
    // Null before create and after destroy.
    static PortalContext* instance() { return s_instance.load(); }
    static void destroy();

    PortalContext(const PortalContext&) = delete;
    PortalContext& operator=(const PortalContext&) = delete;

    PlayTimer& getPlayTimer() { return m_playTimer; }
    const std::string& getAdUrl() const { return m_adUrl; }
    HostCommand getHostCommand() const { return m_hostCommand; }

    // A negative interval is 0: off.
    void setContactInterval(int32_t seconds) { m_contactInterval = seconds < 0 ? 0 : seconds; }
    int32_t getContactInterval() const { return m_contactInterval; }
    // Armed by the end of a game, disarmed by the start of the next.
    void setIntervalArmed(bool armed) { m_intervalArmed = armed; }
    bool isIntervalArmed() const { return m_intervalArmed; }
    // The first call starts the interval's clock. True, and the clock starts
    // again, when an armed interval that is not off has run for more than
    // its seconds.
    bool isIntervalDue();

    // "comInterval" read as the C library's atol reads it (leading spaces, a
    // sign, digits), saturated to 32 bits; 0 or less, or no digits, is 0.
    static int32_t parseContactInterval(const std::string& text);

private:
    PortalContext(ReportSettings settings, const std::string& adUrl, HostCommand hostCommand);

    static std::atomic<PortalContext*> s_instance;

    PlayTimer m_playTimer;
    std::string m_adUrl;
    HostCommand m_hostCommand = nullptr;
    int32_t m_contactInterval = 0;
    bool m_intervalArmed = false;
    uint32_t m_intervalStamp = 0;
    bool m_intervalStampSet = false;
};

// The host of a URL: from after the first "://" up to the next "/" (a port
// stays part of it), in lower case; empty without "://".
std::string extractUrlHost(const std::string& url);

} // namespace tessaly2
