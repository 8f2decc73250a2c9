/*
 * Turns play figures and scores into two scrambled messages. Both encode their fields, append the
 * checksum, draw a key, scramble, write the result as hexadecimal and put it into an address. The
 * usage report fetches that address itself and waits, while the score form hands it to the host's
 * command. Each records its figures in the collector before checking whether it may send, so they
 * are kept even when nothing goes out.
 */
#include "portal/PortalReport.h"

#include "core/ByteString.h"
#include "core/Crc32.h"
#include "core/Scrambler.h"
#include "platform/Clock.h"
#include "portal/HttpDownload.h"

#include <utility>
#include <vector>

namespace tessaly2 {

namespace {

// A draw that keeps landing on multiples of 127 is not to be waited out.
constexpr int kMaxKeyDraws = 64;

// The sum covers the query as already encoded, so nothing in it may change between this call and
// the scrambling.
std::string withChecksum(std::string query)
{
    const uint32_t crc = Crc32::of(query.data(), query.size());
    return query + "&crc32=" + std::to_string(crc);
}

std::string hexOfByte(int32_t byte)
{
    ByteString one;
    one.append(static_cast<char>(byte));
    return hexEncode(one).toStdString();
}

} // namespace

std::string urlEncode(const std::string& text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that bytes above 127 shift to an index of 0 to 15: 0xE9 takes digits[14]
        // and digits[9] and becomes "%E9".
        const auto byte = static_cast<uint8_t>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_' || byte == '.' || byte == '*') {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0xF];
        }
    }
    return encoded;
}

// The most negative draw, -2147483648, gives 2147483648 mod 127 = 8; 254 and -254 both give 0.
int32_t scrambleKeyOf(int32_t draw)
{
    const int64_t wide = draw;
    return static_cast<int32_t>((wide < 0 ? -wide : wide) % 127);
}

int32_t drawScrambleKey()
{
    ScrambleRandom random(platform::timeGetTime());
    for (int i = 0; i < kMaxKeyDraws; ++i) {
        const int32_t key = scrambleKeyOf(random.next(32));
        if (key != 0)
            return key;
    }
    // Still a usable key, so callers never have to handle 0.
    return 1;
}

void sendUsageReport(ReportCollector& collector, bool soundMuted, int32_t gamesEnded, int32_t gamesAbandoned,
                     uint32_t loadSeconds, int32_t playSeconds, int32_t idleSeconds)
{
    const ReportSettings& settings = collector.settings();
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"visitID", settings.visitId},
        {"skinnedGameID", settings.skinnedGameId},
        {"gameSetID", settings.gameSetId},
        {"sound", soundMuted ? "False" : "True"},
        {"highestLevel", std::to_string(collector.getHighestLevel())},
        {"highestScore", std::to_string(collector.getHighestScore())},
        {"gamesPlayed", std::to_string(gamesEnded)},
        {"restarts", std::to_string(gamesAbandoned)},
        {"playTime", std::to_string(playSeconds)},
        {"loadTime", std::to_string(loadSeconds)},
        {"idleTime", std::to_string(idleSeconds)},
    };
    // Stored with the empty values too; only the query below leaves those out.
    collector.setReport(pairs);
    if (settings.codebaseHost.empty() || settings.scrambleSeed == 0)
        return;

    std::string query;
    for (const auto& [key, value] : pairs) {
        if (key.empty() || value.empty())
            continue; // an id the host did not give
        // Tests the query and not the position, so a skipped first pair leaves no leading "&".
        if (!query.empty())
            query += '&';
        query += urlEncode(key) + "=" + urlEncode(value);
    }
    query = withChecksum(std::move(query));

    ScramblePermutation permutation;
    permutation.permutationFromSeed(settings.scrambleSeed);
    const int32_t key = drawScrambleKey();
    ByteString data;
    data.append(static_cast<char>(key));
    // The encoding has written any zero byte in a value as "%00", so the C string carries the
    // whole query.
    data.append(scrambleText(permutation, ByteString(query.c_str()), key));
    const std::string address = "http://" + settings.codebaseHost + settings.dataGatheringPath +
                                "?cipherdata=" + urlEncode(hexEncode(data).toStdString());

    HttpDownload download;
    download.setTimeouts(kReportConnectTimeoutMs, kReportTransferTimeoutMs);
    // The answer means nothing to the game: it is read and dropped, and a
    // failure is no concern of the teardown that waits here.
    if (download.start(address, std::string(), 0, false)) {
        // The download is a local object: leaving this loop early would destroy it in
        // mid-transfer.
        while (download.isRunning())
            platform::sleepMs(5);
    }
}

void showReportDocument(ReportCollector& collector, const MaskedValue& level, const MaskedValue& score)
{
    const auto levelValue = static_cast<int32_t>(level.get());
    const auto scoreValue = static_cast<int32_t>(score.get());
    // Comes before the checks so that the usage report has the best figures even with scores off.
    collector.raiseBest(levelValue, scoreValue);
    const ReportSettings& settings = collector.settings();
    if (!settings.scoresOn || settings.pageHost.empty() || settings.scrambleSeed == 0)
        return;

    ScramblePermutation permutation;
    permutation.permutationFromSeed(settings.scrambleSeed);
    // The score travels twice: as plain digits in field 1, and in field 2 as the masked value's
    // own text under the seed's permutation.
    const std::string query = withChecksum("0=" + urlEncode(settings.gameId) + "&1=" +
                                           urlEncode(std::to_string(scoreValue)) + "&2=" +
                                           urlEncode(score.toText(permutation).toStdString()));
    const int32_t key = drawScrambleKey();
    ScrambleStream stream;
    const ByteString scrambled =
        scrambleTextWithKey(stream, ByteString(query.c_str()), key, ByteString(settings.visitId.c_str()));
    const std::string cipher = hexEncode(scrambled).toStdString() + hexOfByte(key);
    showHostDocument(collector, settings.pageHost, settings.gameInfoPath + "?cipherdata=" + urlEncode(cipher));
}

// Without a host command this does nothing. Host and path are joined with nothing between them, so
// the path has to bring its own leading slash.
void showHostDocument(const ReportCollector& collector, const std::string& host, const std::string& pathAndQuery)
{
    if (const HostCommand command = collector.settings().hostCommand)
        command("localShowDocument", "http://" + host + pathAndQuery);
}

} // namespace tessaly2
