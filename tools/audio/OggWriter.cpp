/*
 * Writes interleaved float samples to disk either as an Ogg Vorbis stream or as a 16-bit WAV. Both
 * writers check or build what they can first, then put the bytes into a ".part" file beside the
 * target and end in one shared step that renames or removes it. The Vorbis path feeds samples to
 * libvorbis in chunks, pulls out packets, packs them into Ogg pages and writes the pages as they
 * fill. The WAV path builds the whole file in memory and writes it in one call.
 */
#include "OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace korvane::audio {

namespace {

bool writePage(std::FILE* out, const ogg_page& page)
{
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) == static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) == static_cast<size_t>(page.body_len);
}

// Closes the file and moves it into place, or removes it.
bool finish(std::FILE* file, bool ok, const std::string& temporary, const std::string& path, std::string& error)
{
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // Its result counts too, because buffered bytes may only reach the disk here.
    ok = std::fclose(file) == 0 && ok;
    std::error_code code;
    if (ok)
        std::filesystem::rename(temporary, path, code);
    if (!ok || code) {
        std::filesystem::remove(temporary, code);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Missing parent directories are created first; an error there is not reported by itself but shows
// up as the fopen failure. The name is handed back in temporary because finish needs it.
std::FILE* openTemporary(const std::string& path, std::string& temporary, std::string& error)
{
    std::error_code code;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, code);
    temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        error = "cannot create " + temporary;
    return file;
}

// Low byte first, as WAV requires, whatever the byte order of the machine. 0x1234 goes out as 34
// 12.
void put16(std::vector<unsigned char>& out, uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void put32(std::vector<unsigned char>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

bool writeOggVorbis(const std::string& path, const std::vector<float>& samples, int channels, int rate,
                    float quality, uint32_t serial, std::string& error)
{
    // The range test stands before the remainder, so zero channels never reach the division.
    if (channels < 1 || channels > 2 || samples.size() % static_cast<size_t>(channels) != 0) {
        error = "bad channel count";
        return false;
    }
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        error = "the encoder refuses these settings";
        return false;
    }
    std::string temporary;
    std::FILE* out = openTemporary(path, temporary, error);
    if (!out) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The mask keeps the serial within a positive int.
    ogg_stream_init(&stream, static_cast<int>(serial & 0x7FFFFFFF));

    bool ok = true;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing forces out even a part-filled page, so the three headers end on a page of their own
    // and audio starts on a fresh one, as the Vorbis mapping to Ogg demands.
    while (ogg_stream_flush(&stream, &page) != 0)
        ok = writePage(out, page) && ok;

    size_t done = 0;
    bool ended = false;
    while (!ended && ok) {
        // 10000 frames go in as 4096, 4096 and 1808. The next chunk is 0, which tells the encoder
        // that the input is over; it then marks the last packet, and its page sets ended.
        const size_t chunk = std::min<size_t>(4096, frames - done);
        if (chunk == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    // writePage is called before ok is tested, so pages already queued are still
                    // drained after a failure; the outer loop then stops.
                    ok = writePage(out, page) && ok;
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
    }
    // Teardown runs in reverse order of setup, with info last because the encoder state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return finish(out, ok, temporary, path, error);
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int rate, std::string& error)
{
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<unsigned char> bytes;
    bytes.reserve(44 + dataSize);
    for (const char c : std::string("RIFF"))
        bytes.push_back(static_cast<unsigned char>(c));
    // The RIFF size leaves out its own 8 bytes of the 44-byte header: 100 mono samples give 200
    // data bytes, 236 here and a file of 244.
    put32(bytes, 36 + dataSize);
    for (const char c : std::string("WAVEfmt "))
        bytes.push_back(static_cast<unsigned char>(c));
    put32(bytes, 16);
    put16(bytes, 1);
    put16(bytes, static_cast<uint32_t>(channels));
    put32(bytes, static_cast<uint32_t>(rate));
    put32(bytes, static_cast<uint32_t>(rate * channels * 2));
    put16(bytes, static_cast<uint32_t>(channels * 2));
    put16(bytes, 16);
    for (const char c : std::string("data"))
        bytes.push_back(static_cast<unsigned char>(c));
    put32(bytes, dataSize);
    for (float value : samples) {
        // Clamping keeps the product within 16 bits; -1 becomes -32767, so both signs scale alike.
        const long pcm = std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
        put16(bytes, static_cast<uint32_t>(static_cast<int16_t>(pcm)) & 0xFFFF);
    }
    std::string temporary;
    std::FILE* out = openTemporary(path, temporary, error);
    if (!out)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return finish(out, ok, temporary, path, error);
}

} // namespace korvane::audio
