/*
 * Turns WAV and Ogg Vorbis bytes into 16-bit interleaved PCM. PcmDecoder::open looks at the first
 * four bytes, rewinds the source and hands it to a WAV or an Ogg decoder, which must accept the
 * headers before a caller gets it. Both decoders pull their bytes through a ByteSource, backed by
 * an open file or a memory copy; the Ogg one passes it to Tremor through C callbacks and checks
 * the codebooks of each link before it decodes. decodeWhole runs a decoder to its end under a size
 * bound derived from the encoded size.
 */
#include "platform/SoundDecoder.h"
#include "platform/FileSystem.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace tessaly2::platform {

namespace {

// Owns the open file and closes it on destruction. The size is the one measured at opening, and
// the position is counted here, so tell() needs no call into the file.
class FileSource final : public ByteSource {
public:
    FileSource(std::FILE* file, uint64_t size) : m_file(file), m_size(size) {}
    ~FileSource() override { std::fclose(m_file); }

    size_t read(void* out, size_t size) override
    {
        const size_t got = std::fread(out, 1, size, m_file);
        m_position += got;
        return got;
    }
    bool seek(uint64_t position) override
    {
        // fseek would accept a position beyond the end, so the bound is checked first. The size
        // came from ftell, so a position within it also fits a long. On failure m_position keeps
        // its old value.
        if (position > m_size || std::fseek(m_file, static_cast<long>(position), SEEK_SET) != 0)
            return false;
        m_position = position;
        return true;
    }
    uint64_t tell() const override { return m_position; }
    uint64_t size() const override { return m_size; }

private:
    std::FILE* m_file;
    uint64_t m_size;
    uint64_t m_position = 0;
};

// Holds its own copy of the block, so the caller may release the original once the source is
// built.
class MemorySource final : public ByteSource {
public:
    MemorySource(const void* bytes, size_t size)
        : m_bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size)
    {
    }

    size_t read(void* out, size_t size) override
    {
        // m_position never exceeds the block's size, because seek() refuses more and this clamp
        // stops at the end, so the subtraction cannot wrap. At the end it gives 0.
        const size_t got = std::min(size, m_bytes.size() - m_position);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (got)
            std::memcpy(out, m_bytes.data() + m_position, got);
        m_position += got;
        return got;
    }
    bool seek(uint64_t position) override
    {
        if (position > m_bytes.size())
            return false;
        m_position = static_cast<size_t>(position);
        return true;
    }
    uint64_t tell() const override { return m_position; }
    uint64_t size() const override { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

uint32_t readLe32(const uint8_t* p)
{
    // The top byte is widened to unsigned before the shift: as an int, a value of 128 or more
    // would be shifted into the sign bit. The bytes 0x44 0xAC 0 0 give 0xAC44, which is 44100.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t readLe16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Reads uncompressed WAV. parseHeader() has to succeed before read() or seek(), since it sets the
// layout, the start of the data and the length that both rely on.
class WavDecoder final : public PcmDecoder {
public:
    explicit WavDecoder(std::unique_ptr<ByteSource> source) : m_source(std::move(source)) {}

    // Walks the chunks: "fmt " and "data" are needed, anything else is skipped.
    bool parseHeader()
    {
        uint8_t riff[12];
        if (m_source->read(riff, 12) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
            return false;
        // The two chunks may come in either order, so the walk goes on until both were seen or no
        // room is left for another 8-byte chunk header.
        bool haveFormat = false;
        bool haveData = false;
        uint64_t dataSize = 0;
        uint64_t position = 12;
        const uint64_t end = m_source->size();
        while (!(haveFormat && haveData) && position + 8 <= end) {
            uint8_t header[8];
            if (!m_source->seek(position) || m_source->read(header, 8) != 8)
                return false;
            const uint64_t size = readLe32(header + 4);
            const uint64_t body = position + 8;
            if (std::memcmp(header, "fmt ", 4) == 0) {
                uint8_t format[16];
                // A longer format chunk is accepted, but just its first 16 bytes are read; the
                // step to the next chunk uses the stated size and so passes over the rest.
                if (size < 16 || m_source->read(format, 16) != 16)
                    return false;
                const uint16_t tag = readLe16(format);
                m_channels = readLe16(format + 2);
                m_rate = static_cast<int32_t>(readLe32(format + 4));
                m_bits = readLe16(format + 14);
                // Tag 1 is plain integer PCM. The limits on channels and bits also keep the frame
                // size computed below from being zero, which would break the division.
                if (tag != 1 || m_channels < 1 || m_channels > 2 || (m_bits != 8 && m_bits != 16) || m_rate <= 0)
                    return false;
                haveFormat = true;
            } else if (std::memcmp(header, "data", 4) == 0) {
                m_dataStart = body;
                // A data chunk that claims more than the file holds keeps what is there.
                dataSize = std::min(size, end - body);
                haveData = true;
            }
            // Chunks are padded to an even length and the stated size leaves the pad byte out: a
            // chunk of 5 bytes is followed by the next one 6 bytes after its body starts. A size
            // past the end of the source simply ends the loop.
            position = body + size + (size & 1);
        }
        if (!haveFormat || !haveData)
            return false;
        m_frameBytes = static_cast<uint32_t>(m_channels * (m_bits / 8));
        // Rounds down, so an incomplete last frame is not counted: 10 bytes of 16-bit stereo, at 4
        // bytes a frame, make 2 frames.
        m_length = dataSize / m_frameBytes;
        return m_source->seek(m_dataStart);
    }

    size_t read(int16_t* out, size_t frames) override
    {
        // Stops at the end of the data chunk, so that chunks stored after it are not played as
        // sound. m_frame stays at or below m_length, so the difference cannot wrap.
        frames = static_cast<size_t>(std::min<uint64_t>(frames, m_length - m_frame));
        const size_t values = frames * static_cast<size_t>(m_channels);
        size_t got;
        if (m_bits == 16) {
            m_bytes.resize(values * 2);
            // The source may deliver fewer bytes than asked; the division turns them into whole
            // frames, and only those are converted and reported.
            got = m_source->read(m_bytes.data(), m_bytes.size()) / m_frameBytes;
            for (size_t i = 0; i < got * static_cast<size_t>(m_channels); ++i)
                out[i] = static_cast<int16_t>(readLe16(&m_bytes[i * 2]));
        } else {
            m_bytes.resize(values);
            got = m_source->read(m_bytes.data(), m_bytes.size()) / m_frameBytes;
            // 8-bit WAV samples are unsigned with silence at 128. Shifting and scaling them gives
            // 0 -> -32768, 128 -> 0 and 255 -> 32512, all within int16_t.
            for (size_t i = 0; i < got * static_cast<size_t>(m_channels); ++i)
                out[i] = static_cast<int16_t>((m_bytes[i] - 128) * 256);
        }
        m_frame += got;
        return got;
    }

    bool seek(uint64_t frame) override
    {
        frame = std::min(frame, m_length);
        if (!m_source->seek(m_dataStart + frame * m_frameBytes))
            return false;
        m_frame = frame;
        return true;
    }

private:
    std::unique_ptr<ByteSource> m_source;
    // Scratch space for the encoded bytes of one read(), kept as a member so that its memory is
    // reused between calls.
    std::vector<uint8_t> m_bytes;
    uint64_t m_dataStart = 0;
    uint64_t m_frame = 0;
    uint32_t m_frameBytes = 1;
    int32_t m_bits = 0;
};

// Tremor's read callback, with the contract of fread: the result counts whole items, not bytes.
// The check on the item size guards the division.
size_t sourceRead(void* out, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    return static_cast<ByteSource*>(source)->read(out, size * count) / size;
}

// Tremor's seek callback, with the contract of fseek: 0 on success, -1 on failure. The relative
// forms are turned into an absolute position, so SEEK_END with -10 on a source of 100 bytes seeks
// to 90. A negative target is refused before the cast to unsigned could make it huge.
int sourceSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* bytes = static_cast<ByteSource*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<int64_t>(bytes->tell());
    else if (whence == SEEK_END)
        base = static_cast<int64_t>(bytes->size());
    const int64_t target = base + offset;
    return target >= 0 && bytes->seek(static_cast<uint64_t>(target)) ? 0 : -1;
}

long sourceTell(void* source)
{
    return static_cast<long>(static_cast<ByteSource*>(source)->tell());
}

// Counts the bits needed to write the value: 5 (binary 101) gives 3, and 0 gives 0. An ordered
// codebook stores each run length in as many bits as the number of entries left needs.
int bitsFor(long value)
{
    int bits = 0;
    for (; value > 0; value >>= 1)
        ++bits;
    return bits;
}

// The largest v with v^dim <= entries: the values of a lookup table of type 1.
uint64_t latticeValues(uint64_t entries, uint64_t dim)
{
    // Leaves as soon as the power passes `entries`. Entries come from a 24-bit field, so both
    // factors stay below 2^24 at each multiplication and the product cannot overflow 64 bits.
    auto fits = [&](uint64_t v) {
        uint64_t power = 1;
        for (uint64_t i = 0; i < dim; ++i)
            if ((power *= v) > entries)
                return false;
        return true;
    };
    // Binary search in which `low` always fits, as 1 to any power is 1. Rounding the middle up
    // makes each turn shrink the range. For 8 entries and 3 dimensions it tries 5 and 3, which are
    // too large, then 2, whose cube is 8, and returns 2.
    uint64_t low = 1;
    uint64_t high = entries;
    while (low < high) {
        const uint64_t middle = low + (high - low + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// Tremor builds the decoding tables of a setup header's codebooks without
// looking at the outcome, and divides by the size of a book that failed to
// build: every book's code lengths must fill its code tree exactly (or
// name one entry only), as the encoder writes them.
bool codebooksAreWhole(unsigned char* packet, long bytes)
{
    oggpack_buffer bits;
    oggpack_readinit(&bits, packet, bytes);
    if (oggpack_read(&bits, 8) != 5)
        return false;
    for (const char letter : {'v', 'o', 'r', 'b', 'i', 's'})
        if (oggpack_read(&bits, 8) != letter)
            return false;
    const long books = oggpack_read(&bits, 8);
    if (books < 0)
        return false;
    const uint64_t totalBits = static_cast<uint64_t>(bytes) * 8;
    // The packet stores the number of books less one, hence the `<=`: a stored 0 means one book.
    for (long book = 0; book <= books; ++book) {
        const long sync = oggpack_read(&bits, 24);
        const long dim = oggpack_read(&bits, 16);
        const long entries = oggpack_read(&bits, 24);
        const long ordered = oggpack_read(&bits, 1);
        if (sync != 0x564342 || dim < 1 || entries < 1 || ordered < 0)
            return false;
        // Each used entry of length n takes 2^(32 - n) of the tree's 2^32 leaves.
        uint64_t filled = 0;
        // `filled` cannot wrap: fewer than 2^24 entries take at most 2^31 leaves each, which stays
        // below 2^55.
        long used = 0;
        if (ordered) {
            // An ordered book stores a starting length, then for each following length how many
            // entries have it. A failed read gives -1, so the length becomes 0 and is refused by
            // the range check in the loop.
            long length = oggpack_read(&bits, 5) + 1;
            for (long entry = 0; entry < entries; ++length) {
                const long count = oggpack_read(&bits, bitsFor(entries - entry));
                if (length < 1 || length > 32 || count < 0 || count > entries - entry)
                    return false;
                filled += static_cast<uint64_t>(count) << (32 - length);
                used += count;
                entry += count;
            }
        } else {
            const long sparse = oggpack_read(&bits, 1);
            if (sparse < 0)
                return false;
            for (long entry = 0; entry < entries; ++entry) {
                const long present = sparse ? oggpack_read(&bits, 1) : 1;
                if (present < 0)
                    return false;
                // An unused entry of a sparse book has no length stored after its flag and takes
                // no leaves.
                if (present == 0)
                    continue;
                const long length = oggpack_read(&bits, 5);
                if (length < 0)
                    return false;
                // The stored length is one less than the real one, hence 31 and not 32. Two
                // entries stored as 0 have length 1 and take 2^31 leaves each, which together fill
                // the tree exactly.
                filled += uint64_t{1} << (31 - length);
                ++used;
            }
        }
        // Too few leaves mean codes that lead nowhere, too many mean codes that overlap. A book
        // with a single used entry passes whatever its length.
        if (used != 1 && filled != uint64_t{1} << 32)
            return false;
        const long lookup = oggpack_read(&bits, 4);
        if (lookup == 1 || lookup == 2) {
            oggpack_read(&bits, 32); // the least value
            oggpack_read(&bits, 32); // the step
            // The reads since the lookup type are not checked one by one: once a read runs past
            // the end, the later ones fail too, so the test of the last flag covers them.
            const long valueBits = oggpack_read(&bits, 4) + 1;
            if (oggpack_read(&bits, 1) < 0)
                return false;
            const uint64_t values = lookup == 1 ? latticeValues(static_cast<uint64_t>(entries), static_cast<uint64_t>(dim))
                                                : static_cast<uint64_t>(entries) * static_cast<uint64_t>(dim);
            // The table's values are stepped over, not examined, to reach the next book. They must
            // fit in what is left of the packet.
            const uint64_t skip = values * static_cast<uint64_t>(valueBits);
            if (skip > totalBits - static_cast<uint64_t>(oggpack_bits(&bits)))
                return false;
            for (uint64_t left = skip; left > 0;) {
                // oggpack_adv takes an int, so a long table is passed over in steps of at most
                // 2^20 bits.
                const int step = static_cast<int>(std::min<uint64_t>(left, 1 << 20));
                oggpack_adv(&bits, step);
                left -= static_cast<uint64_t>(step);
            }
        } else if (lookup != 0) {
            return false;
        }
    }
    return true;
}

// The setup header (the third packet) of the logical stream `serial` among
// the pages in `bytes`, taken as the decoder takes pages: by their checksums,
// finding its way again past anything else.
bool setupHeaderOf(std::vector<uint8_t>& bytes, uint32_t serial, std::vector<unsigned char>& setup)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    bool found = false;
    if (buffer) {
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
        int packets = 0;
        ogg_page page;
        for (int result; !found && (result = ogg_sync_pageout(&sync, &page)) != 0;) {
            // A negative result means bytes were skipped to find a page again, so the search goes
            // on. Pages of other streams, and those the stream state rejects, are passed over as
            // well.
            if (result < 0 || static_cast<uint32_t>(ogg_page_serialno(&page)) != serial || ogg_stream_pagein(&stream, &page) != 0)
                continue;
            ogg_packet packet;
            for (int got; !found && (got = ogg_stream_packetout(&stream, &packet)) != 0;) {
                // A result of -1 marks a gap in the packets and is not counted.
                if (got == 1 && ++packets == 3) {
                    // Copied out because the packet points into memory of the stream state, which
                    // is cleared before returning.
                    setup.assign(packet.packet, packet.packet + packet.bytes);
                    found = true;
                }
            }
        }
    }
    ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return found;
}

// A setup header is a few kilobytes; a link whose headers take more is damage.
constexpr int64_t kMaxOggHeaderBytes = 1 << 20;

// Wraps a Tremor file handle. The handle keeps a bare pointer to the source, so the source must
// outlive it: the destructor clears the handle before the members are destroyed.
class OggDecoder final : public PcmDecoder {
public:
    explicit OggDecoder(std::unique_ptr<ByteSource> source) : m_source(std::move(source)) {}
    ~OggDecoder() override
    {
        if (m_open)
            ov_clear(&m_file);
    }

    bool openStream()
    {
        // The source stays ours: the decoder gets no close function.
        const ov_callbacks callbacks{sourceRead, sourceSeek, nullptr, sourceTell};
        if (ov_open_callbacks(m_source.get(), &m_file, nullptr, 0, callbacks) != 0)
            return false;
        // Set before the checks below, so that the destructor also releases a handle whose stream
        // they refuse. After a failed open it stays false and the handle is not cleared again.
        m_open = true;
        const vorbis_info* info = ov_info(&m_file, -1);
        const ogg_int64_t total = ov_pcm_total(&m_file, -1);
        if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || total < 0)
            return false;
        m_channels = info->channels;
        m_rate = static_cast<int32_t>(info->rate);
        m_length = static_cast<uint64_t>(total);
        return codebooksOfEveryLinkAreWhole();
    }

    size_t read(int16_t* out, size_t frames) override
    {
        // Tremor counts in bytes and callers in frames; a frame is one 16-bit value per channel,
        // so 4 bytes for stereo.
        const size_t frameBytes = static_cast<size_t>(m_channels) * 2;
        size_t done = 0;
        // ov_read may return less than was asked, so it is called until the request is filled or
        // the stream ends.
        while (done < frames && !m_ended) {
            int link = 0;
            const size_t want = std::min<size_t>((frames - done) * frameBytes, 1 << 16);
            const long got = ov_read(&m_file, reinterpret_cast<char*>(out + done * m_channels), static_cast<int>(want), &link);
            // A hole is a break in the data, after which decoding can continue, so it does not end
            // the sound.
            if (got == OV_HOLE)
                continue;
            // Zero is the end and other negative values are errors. Either way m_ended makes later
            // reads return 0 until a seek succeeds.
            if (got <= 0) {
                m_ended = true;
                break;
            }
            // A chained stream that changes its layout ends where the change starts.
            const vorbis_info* info = ov_info(&m_file, link);
            if (!info || info->channels != m_channels || info->rate != m_rate) {
                // What this call decoded is already in `out` but is not added to `done`, so the
                // caller does not take it for sound.
                m_ended = true;
                break;
            }
            done += static_cast<size_t>(got) / frameBytes;
        }
        return done;
    }

    bool seek(uint64_t frame) override
    {
        frame = std::min(frame, m_length);
        if (ov_pcm_seek(&m_file, static_cast<ogg_int64_t>(frame)) != 0)
            return false;
        m_ended = false;
        return true;
    }

private:
    // Each link's headers lie between its first page and its audio.
    bool codebooksOfEveryLinkAreWhole()
    {
        if (!m_file.seekable || !m_file.offsets || !m_file.dataoffsets || !m_file.serialnos)
            return false;
        // Tremor has already positioned the source for its next read and would not notice that it
        // moved, so the place is restored once the links were examined.
        const uint64_t resume = m_source->tell();
        bool whole = true;
        for (int link = 0; whole && link < m_file.links; ++link) {
            const int64_t from = m_file.offsets[link];
            const int64_t to = m_file.dataoffsets[link];
            // Left empty when the span is reversed, empty or over the limit, which the first
            // condition below turns into a refusal without reading anything.
            std::vector<uint8_t> bytes(to > from && to - from <= kMaxOggHeaderBytes ? static_cast<size_t>(to - from) : 0);
            std::vector<unsigned char> setup;
            whole = !bytes.empty() && m_source->seek(static_cast<uint64_t>(from)) &&
                    m_source->read(bytes.data(), bytes.size()) == bytes.size() &&
                    setupHeaderOf(bytes, m_file.serialnos[link], setup) &&
                    codebooksAreWhole(setup.data(), static_cast<long>(setup.size()));
        }
        // The seek stands first so that it runs whatever the check found.
        return m_source->seek(resume) && whole;
    }

    std::unique_ptr<ByteSource> m_source;
    OggVorbis_File m_file{};
    bool m_open = false;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<ByteSource> ByteSource::openFile(const std::string& path)
{
    std::FILE* file = openRegularFile(path);
    if (!file)
        return nullptr;
    long size = -1;
    // The size is found by seeking to the end; the file is then rewound, as a FileSource starts
    // counting at 0.
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return std::make_unique<FileSource>(file, static_cast<uint64_t>(size));
}

std::unique_ptr<ByteSource> ByteSource::copyOf(const void* bytes, size_t size)
{
    // A null pointer is accepted for an empty block, which gives a source that is at its end at
    // once.
    if (!bytes && size)
        return nullptr;
    return std::make_unique<MemorySource>(bytes, size);
}

std::unique_ptr<PcmDecoder> PcmDecoder::open(std::unique_ptr<ByteSource> source)
{
    if (!source)
        return nullptr;
    // The source is rewound after the look at its first bytes, because both decoders read their
    // headers from the start. A source shorter than four bytes is refused.
    char magic[4] = {};
    if (source->read(magic, 4) != 4 || !source->seek(0))
        return nullptr;
    if (std::memcmp(magic, "RIFF", 4) == 0) {
        auto decoder = std::make_unique<WavDecoder>(std::move(source));
        if (decoder->parseHeader())
            return decoder;
    } else if (std::memcmp(magic, "OggS", 4) == 0) {
        auto decoder = std::make_unique<OggDecoder>(std::move(source));
        if (decoder->openStream())
            return decoder;
    }
    return nullptr;
}

std::string decodeRefusal(const char* what, uint64_t frames, uint64_t encodedBytes, uint64_t limitBytes)
{
    return std::string(what) + " " + std::to_string(frames) + " frames, more than its " + std::to_string(encodedBytes) +
           " bytes can hold (at most " + std::to_string(limitBytes) + " bytes of sound); refused";
}

uint64_t maxDecodedBytes(uint64_t encodedBytes)
{
    // Comparing by division keeps the product from overflowing. The cap is reached at 32768
    // encoded bytes (64 MiB / 2048); 100 bytes may come to 204800.
    return encodedBytes >= kMaxDecodedBytes / kMaxDecodeRatio ? kMaxDecodedBytes : encodedBytes * kMaxDecodeRatio;
}

bool decodeWhole(std::unique_ptr<ByteSource> source, PcmSound& out, std::string* refusal)
{
    if (!source)
        return false;
    // Taken now because the source is handed over to the decoder below.
    const uint64_t encodedBytes = source->size();
    const uint64_t limitBytes = maxDecodedBytes(encodedBytes);
    std::unique_ptr<PcmDecoder> decoder = PcmDecoder::open(std::move(source));
    if (!decoder)
        return false;
    PcmSound sound;
    sound.channels = decoder->channels();
    sound.rate = decoder->rate();
    const size_t channels = static_cast<size_t>(sound.channels);
    // The bound in frames at 2 bytes a value: 1000 encoded bytes allow 2048000 bytes, which is
    // 1024000 mono or 512000 stereo frames. The division is sound because an opened decoder has
    // one or two channels.
    const uint64_t limitFrames = limitBytes / (channels * 2);
    auto refuse = [&](const char* what, uint64_t frames) {
        if (refusal)
            *refusal = decodeRefusal(what, frames, encodedBytes, limitBytes);
        return false;
    };
    // Checked before anything is set aside for it.
    if (decoder->lengthFrames() > limitFrames)
        return refuse("it claims", decoder->lengthFrames());
    // The header's length is a hint only: a stream may end early or run on.
    size_t frames = 0;
    sound.samples.resize(static_cast<size_t>(decoder->lengthFrames()) * channels);
    // Reads until the decoder returns nothing. The buffer starts at the claimed length and grows
    // when a piece would not fit, which also happens for the last read that finds the end.
    for (;;) {
        // One frame past the bound tells a sound that runs on beyond it.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(4096, limitFrames + 1 - frames));
        if (sound.samples.size() < (frames + want) * channels)
            sound.samples.resize((frames + want) * channels);
        const size_t got = decoder->read(sound.samples.data() + frames * channels, want);
        if (got == 0)
            break;
        frames += got;
        if (frames > limitFrames)
            return refuse("it decodes to over", limitFrames);
    }
    // Cuts off what was set aside but not filled. `out` is assigned only after this, so each
    // failure above leaves it as it was.
    sound.samples.resize(frames * channels);
    out = std::move(sound);
    return true;
}

namespace {
// Atomic because it may be set on one thread and read on another. Relaxed order is enough, as no
// other data depends on it.
std::atomic<bool> s_quiet{false};
} // namespace

void reportSoundProblem(const std::string& name, const std::string& problem)
{
    if (!s_quiet.load(std::memory_order_relaxed))
        std::fprintf(stderr, "sound %s: %s\n", name.c_str(), problem.c_str());
}

void setSoundProblemsQuietForTests(bool quiet)
{
    s_quiet.store(quiet, std::memory_order_relaxed);
}

} // namespace tessaly2::platform
