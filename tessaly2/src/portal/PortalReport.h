#pragma once
// The game's two messages to its portal. Each is a form-encoded query that
// ends with "&crc32=" and the CRC-32 of what comes before it, scrambled
// (an obfuscation the portal's server undoes, not a protection), written
// as hexadecimal text and sent as the one query field "cipherdata":
// - the usage report, once at the end of a visit, an HTTP GET to the
//   data-gathering path on the codebase host; the key byte comes first and
//   the permutation is the one of the shared seed;
// - the score form, at each scored end of a game, a document address on
//   the game-info path of the page's host handed to the host as
//   "localShowDocument"; the permutation comes from the visit id and the
//   key byte comes last.

#include "portal/ReportCollector.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

class MaskedValue;

// The setting (an Integer of the property files) that holds the shared seed.
inline constexpr const char* kScrambleSeedKey = "REPORT_SCRAMBLE_SEED";
// The usage report's transfer is bounded: the teardown waits for it.
inline constexpr uint32_t kReportConnectTimeoutMs = 5000;
inline constexpr uint32_t kReportTransferTimeoutMs = 10000;

// Builds the eleven pairs into the collector and sends the report, returning
// when the transfer has ended; the answer is read and dropped. Nothing is
// sent without a codebase host or a seed. Blocks the calling thread (the
// host's, at teardown) for at most about kReportTransferTimeoutMs.
void sendUsageReport(ReportCollector& collector, bool soundMuted, int32_t gamesEnded, int32_t gamesAbandoned,
                     uint32_t loadSeconds, int32_t playSeconds, int32_t idleSeconds);

// Raises the best level and score; when scores are on, builds the score
// form and hands its address to the host. Nothing goes to the host
// without a page host or a seed. Game thread.
void showReportDocument(ReportCollector& collector, const MaskedValue& level, const MaskedValue& score);

// The host command "localShowDocument" with "http://" + host + path and query.
void showHostDocument(const ReportCollector& collector, const std::string& host, const std::string& pathAndQuery);

// The HTML form encoding: letters, digits and "-_.*" stay, a space becomes
// "+", every other byte "%" and two upper-case hexadecimal digits.
std::string urlEncode(const std::string& text);

// The key byte of a message from a 32-bit draw taken as signed: |n| mod 127,
// in 64 bits so that the most negative draw gives no negative key. 0 means
// draw again.
int32_t scrambleKeyOf(int32_t draw);
// A key of 1 to 126 from a generator seeded with the millisecond clock.
int32_t drawScrambleKey();

} // namespace tessaly2
