// An Ogg Vorbis sound as the WAV cache takes it: decoded whole, written as
// the cache file, checked as a later start checks that file and read back as
// the mixer reads it; the input itself checked as a file found in the cache
// folder; and decoded as a sample and as a stream. The pages' checksums are
// made good first, so that changed bytes reach the decoder instead of its
// checksum test.

#include "FuzzInput.h"
#include "OggPages.h"

#include "platform/SoundDecoder.h"
#include "sound/WavCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tessaly2::platform::ByteSource;
using tessaly2::platform::PcmDecoder;
using tessaly2::platform::PcmSound;

// What the cache writes it must take back, and the mixer must read it as it
// was written.
void checkCacheFile(const std::string& cache, const std::string& source, const tessaly2::DecodedPcm& pcm)
{
    if (!tessaly2::isUsableWavCache(cache, source))
        std::abort();
    PcmSound back;
    if (!tessaly2::platform::decodeWhole(ByteSource::openFile(cache), back) || back.channels != pcm.channels ||
        back.rate != pcm.rate || back.samples.size() * 2 != pcm.bytes.size())
        std::abort();
    for (size_t i = 0; i < back.samples.size(); ++i) {
        const auto value = static_cast<uint16_t>(back.samples[i]);
        if (pcm.bytes[2 * i] != static_cast<uint8_t>(value) || pcm.bytes[2 * i + 1] != static_cast<uint8_t>(value >> 8))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every refused input would be reported on stderr.
    tessaly2::platform::setSoundProblemsQuietForTests(true);
    std::vector<uint8_t> bytes(data, data + size);
    korvane::testing::resealOggPages(bytes);
    const std::string& source = korvane::fuzz::inputPath(".ogg");
    static const std::string cache = source + "_new.wav";
    if (!korvane::fuzz::writeInput(source, bytes.data(), bytes.size()))
        return 0;
    const uint64_t bound = tessaly2::platform::maxDecodedBytes(size);

    tessaly2::DecodedPcm pcm;
    if (tessaly2::decodeOggToPcm(source, pcm)) {
        if (pcm.bytes.size() > bound)
            std::abort();
        if (tessaly2::writeWavCache(cache, source, pcm))
            checkCacheFile(cache, source, pcm);
    }

    // The input found in the cache folder: what passes is read whole.
    if (tessaly2::isUsableWavCache(source, source)) {
        PcmSound sound;
        tessaly2::platform::decodeWhole(ByteSource::openFile(source), sound);
    }

    PcmSound sample;
    if (tessaly2::platform::decodeWhole(ByteSource::copyOf(bytes.data(), bytes.size()), sample) &&
        sample.samples.size() * 2 > bound)
        std::abort();

    // A stream reads in pieces and seeks as the music does; it is not bounded,
    // so only so much of it is read.
    if (auto stream = PcmDecoder::open(ByteSource::copyOf(bytes.data(), bytes.size()))) {
        std::vector<int16_t> piece(1024 * static_cast<size_t>(stream->channels()));
        for (int i = 0; i < 64 && stream->read(piece.data(), 1024) > 0; ++i) {
        }
        stream->seek(stream->lengthFrames() / 2);
        stream->read(piece.data(), 1024);
        stream->seek(0);
        stream->read(piece.data(), 1024);
    }
    return 0;
}
