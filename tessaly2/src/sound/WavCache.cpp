/*
 * Turns an Ogg sound into a WAV file in the temporary folder and decides whether a file already
 * there can be used. prepareWavCache drives the rest: it derives the cache name, removes a file
 * that is empty or refused by isUsableWavCache, and, when none is left and PCM output is running,
 * decodes the source into a DecodedPcm and writes it. The byte offsets read by isUsableWavCache
 * mirror the order of the appends in writeWavCache, so the two must change together.
 */
#include "sound/WavCache.h"

#include "core/Files.h"
#include "platform/FileSystem.h"
#include "platform/LittleEndian.h"
#include "platform/SoundDecoder.h"
#include "sound/SoundManager.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tessaly2 {

using platform::appendLe16;
using platform::appendLe32;
using platform::appendTag;

namespace {

// "RIFF" to the size of "data": what precedes the samples.
constexpr int64_t kWavCacheHeaderBytes = 66;

// Builds the value from single bytes, so neither the host's byte order nor the alignment of p
// matters: the bytes 10 00 give 16.
uint32_t readLe16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | (p[1] << 8));
}

uint32_t readLe32(const uint8_t* p)
{
    return readLe16(p) | (readLe16(p + 2) << 16);
}

// 100-ns steps between 1601-01-01 and 1970-01-01.
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;

// The result is part of the cache file names, so a change here makes existing files unreachable
// under their old names. The multiplication wraps modulo 2^64 by design of the hash.
uint64_t fnv1a64(const std::string& text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    // Unsigned, because a signed char above 0x7F would be sign-extended and would change the upper
    // bits of the hash too.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The source's last write as a FILETIME; 0 when it cannot be read.
uint64_t lastWriteFileTime(const std::string& path)
{
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error)
        return 0;
    // The epoch of the file clock depends on the library, so the time is converted to the system
    // clock, which counts from 1970, before the fixed offset is added.
    const auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::file_clock::to_sys(written).time_since_epoch());
    // One second after 1970 is 1000000000 ns, thus 10000000 steps on top of the offset. A time
    // before 1601 comes out negative and is given as 0 below.
    const int64_t steps = since1970.count() / 100 + static_cast<int64_t>(kFileTimeOf1970);
    return steps > 0 ? static_cast<uint64_t>(steps) : 0;
}

} // namespace

bool isOggFileName(const std::string& path)
{
    // getFileExtension gives the whole text when there is no dot.
    return getFileName(path).find('.') != std::string::npos && getFileExtension(path) == "ogg";
}

std::string wavCacheFileName(const std::string& sourcePath)
{
    // Sixteen hex digits and the terminating zero; the zero padding keeps the length the same for
    // small hashes.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(normalizePath(sourcePath))));
    return getTempFolder() + "/" + removeFileExtension(getFileName(sourcePath)) + "_" + hash + "_new.wav";
}

bool decodeOggToPcm(const std::string& sourcePath, DecodedPcm& out)
{
    auto source = platform::ByteSource::openFile(sourcePath);
    if (!source)
        return false;
    // Read before the source is moved into the decoder, after which it is no longer available
    // here.
    const uint64_t encodedBytes = source->size();
    const uint64_t limitBytes = platform::maxDecodedBytes(encodedBytes);
    auto decoder = platform::PcmDecoder::open(std::move(source));
    if (!decoder)
        return false;
    // One 16-bit sample per channel: 2 bytes for mono, 4 for stereo.
    const size_t frameBytes = static_cast<size_t>(decoder->channels()) * 2;
    const uint64_t total = decoder->lengthFrames();
    // The whole claimed length is set aside and written: it is held to what
    // the source can hold before anything is.
    if (total > limitBytes / frameBytes) {
        // The check above divides the limit rather than multiplying the length, so a huge claimed
        // length cannot overflow it. With a limit of 1000 bytes and stereo frames of 4, 250 frames
        // pass and 251 are refused.
        platform::reportSoundProblem(sourcePath, platform::decodeRefusal("it claims", total, encodedBytes, limitBytes));
        return false;
    }
    DecodedPcm pcm;
    pcm.channels = decoder->channels();
    pcm.rate = decoder->rate();
    pcm.bytes.assign(static_cast<size_t>(total) * frameBytes, 0); // silence where a decode breaks off
    // Room for 4096 frames, which is 8192 samples in stereo; the reads below count frames, not
    // samples.
    std::vector<int16_t> piece(4096 * static_cast<size_t>(pcm.channels));
    size_t frame = 0;
    while (frame < total) {
        // The last piece is cut to what remains, so the copy stays inside pcm.bytes: 10000 frames
        // are read as at most 4096, 4096 and 1808.
        const size_t got = decoder->read(piece.data(), std::min<size_t>(4096, static_cast<size_t>(total) - frame));
        if (got == 0)
            break;
        // Here i counts samples across all channels, each stored low byte first: -2 is 0xFFFE and
        // becomes FE FF.
        for (size_t i = 0; i < got * static_cast<size_t>(pcm.channels); ++i) {
            const auto value = static_cast<uint16_t>(piece[i]);
            pcm.bytes[frame * frameBytes + 2 * i] = static_cast<uint8_t>(value);
            pcm.bytes[frame * frameBytes + 2 * i + 1] = static_cast<uint8_t>(value >> 8);
        }
        frame += got;
    }
    // Assigned only at the end, so a refused source leaves the caller's out as it was.
    out = std::move(pcm);
    return true;
}

bool writeWavCache(const std::string& cacheFileName, const std::string& sourcePath, const DecodedPcm& pcm)
{
    // Guarantees that the 32-bit size fields below, the data size and the data size plus 58,
    // cannot wrap.
    static_assert(platform::kMaxDecodedBytes <= UINT32_MAX - kWavCacheHeaderBytes);
    // What the cache would refuse to read back is not written.
    if (cacheFileName.empty() || pcm.channels <= 0 || pcm.rate <= 0 || pcm.bytes.size() > platform::kMaxDecodedBytes)
        return false;
    const uint32_t dataSize = static_cast<uint32_t>(pcm.bytes.size());
    const uint32_t align = static_cast<uint32_t>(pcm.channels) * 2;
    const uint64_t written = lastWriteFileTime(sourcePath);
    std::vector<uint8_t> out;
    out.reserve(kWavCacheHeaderBytes + pcm.bytes.size());
    appendTag(out, "RIFF");
    // The RIFF size leaves out its own tag and field, 8 of the 66 header bytes. With 1000 bytes of
    // samples it is 1058, and the file has 1066.
    appendLe32(out, 58 + dataSize);
    appendTag(out, "WAVE");
    appendTag(out, "fmt ");
    appendLe32(out, 16);
    appendLe16(out, 1);
    appendLe16(out, static_cast<uint32_t>(pcm.channels));
    appendLe32(out, static_cast<uint32_t>(pcm.rate));
    // Bytes per second: stereo at 44100 Hz gives 4 * 44100 = 176400.
    appendLe32(out, align * static_cast<uint32_t>(pcm.rate));
    appendLe16(out, align);
    appendLe16(out, 16);
    appendTag(out, "dep ");
    // The payload of this chunk: 2 bytes for the number, 4 for the tag and 8 for the time, low
    // half first.
    appendLe32(out, 14);
    appendLe16(out, 4);
    appendTag(out, "test");
    appendLe32(out, static_cast<uint32_t>(written));
    appendLe32(out, static_cast<uint32_t>(written >> 32));
    appendTag(out, "data");
    appendLe32(out, dataSize);
    out.insert(out.end(), pcm.bytes.begin(), pcm.bytes.end());
    return platform::writeFileReplacing(cacheFileName, out.data(), out.size());
}

bool isUsableWavCache(const std::string& cacheFileName, const std::string& sourcePath)
{
    const int64_t size = platform::regularFileSize(cacheFileName);
    // Besides refusing a short file, this keeps the unsigned subtractions of 8 and 66 from the
    // size further down from wrapping.
    if (size < kWavCacheHeaderBytes)
        return false;
    uint8_t header[kWavCacheHeaderBytes];
    std::FILE* file = platform::openRegularFile(cacheFileName);
    if (!file)
        return false;
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    if (!read)
        return false;
    auto tag = [&](size_t at, const char* text) { return std::memcmp(header + at, text, 4) == 0; };
    const uint32_t channels = readLe16(header + 22);
    const uint32_t rate = readLe32(header + 24);
    const uint32_t align = readLe16(header + 32);
    const uint64_t dataSize = readLe32(header + 62);
    // The offsets follow from the chunk sizes: the 16 bytes of "fmt " start at 20, so "dep "
    // stands at 36; its 14 bytes start at 44, so "data" stands at 58 and its size at 62.
    const bool layout = tag(0, "RIFF") && tag(8, "WAVE") && tag(12, "fmt ") && readLe32(header + 16) == 16 &&
                        readLe16(header + 20) == 1 && channels >= 1 && channels <= 2 && rate >= 1 &&
                        rate <= INT32_MAX && align == channels * 2 && readLe32(header + 28) == align * rate &&
                        readLe16(header + 34) == 16 && tag(36, "dep ") && readLe32(header + 40) == 14 &&
                        readLe16(header + 44) == 4 && tag(46, "test") && tag(58, "data");
    // Must come before the size check: only a header that passed has an align of 2 or 4, and the
    // remainder below would otherwise divide by zero on an align of 0.
    if (!layout)
        return false;
    // Sizes as written: the file holds exactly the header and the data.
    const bool sizes = readLe32(header + 4) == static_cast<uint64_t>(size) - 8 &&
                       dataSize == static_cast<uint64_t>(size) - kWavCacheHeaderBytes && dataSize % align == 0;
    // No more PCM than the source can decode to; without the source, than any sound can.
    const int64_t sourceSize = platform::regularFileSize(sourcePath);
    const uint64_t limit = sourceSize >= 0 ? platform::maxDecodedBytes(static_cast<uint64_t>(sourceSize))
                                           : platform::kMaxDecodedBytes;
    return sizes && dataSize <= limit;
}

std::string prepareWavCache(const std::string& sourcePath, bool& failed)
{
    // Stays false when no conversion is tried, so an empty result with failed unset means only
    // that there is no cache file to use.
    failed = false;
    // Until the game's name is known the temporary folder would be the one
    // shared by every game: nothing is written there, the source is loaded.
    if (getOwnGameDataFolder().empty())
        return {};
    const std::string cacheFile = wavCacheFileName(sourcePath);
    std::error_code error;
    if (std::filesystem::is_regular_file(cacheFile, error)) {
        // Checked before the mixer reads it whole; a file that fails is made again.
        if (std::filesystem::file_size(cacheFile, error) == 0) {
            std::filesystem::remove(cacheFile, error);
        } else if (!isUsableWavCache(cacheFile, sourcePath)) {
            platform::reportSoundProblem(cacheFile, "does not fit its header or its sound; dropped");
            std::filesystem::remove(cacheFile, error);
        }
    }
    SoundManager* manager = SoundManager::instance();
    if (!std::filesystem::exists(cacheFile, error) && soundAvailable && manager && manager->hasPcmOutput()) {
        // The folder is made just before it is needed, so a load that converts nothing does not
        // create it.
        platform::makeFolder(getTempFolder());
        DecodedPcm pcm;
        // The write is tried only after a successful decode, and a failure of either sets failed.
        failed = !decodeOggToPcm(sourcePath, pcm) || !writeWavCache(cacheFile, sourcePath, pcm);
    }
    if (failed || !std::filesystem::is_regular_file(cacheFile, error) || std::filesystem::file_size(cacheFile, error) == 0)
        return {};
    return cacheFile;
}

} // namespace tessaly2
