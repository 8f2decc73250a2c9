// Writes the binary seeds of the fuzzers:  korvane-fuzz-seeds <folder>  fills
// <folder>/png and <folder>/jpeg (made like the decoding tests' fixtures),
// <folder>/archive (small zip archives), <folder>/questions (question
// text in UTF-16) and <folder>/sound (Ogg Vorbis sounds and a WAV cache file).

#include "ImageFixtures.h"
#include "OggPages.h"
#include "OggWriter.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using korvane::testing::Bytes;
using korvane::testing::JpegSpec;
using korvane::testing::PngSpec;

// One small image for each colour type or layout: RGBA, palette, 1-bit grey, grey with alpha,
// 16-bit RGBA and interlaced RGB. A row holds the bytes of its packed samples, and fields not set
// here keep the defaults of PngSpec.
std::vector<PngSpec> pngSeeds()
{
    std::vector<PngSpec> seeds;
    PngSpec rgba;
    rgba.width = 2;
    rgba.rows = {{255, 0, 0, 128, 0, 255, 0, 255}};
    seeds.push_back(rgba);
    PngSpec palette;
    palette.width = 3;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}, {10, 20, 30}};
    // Two alpha values for three colours: PNG lets the list be shorter than the palette, and the
    // last colour is then opaque.
    palette.paletteAlpha = {0, 128};
    palette.rows = {{0, 1, 2}};
    seeds.push_back(palette);
    PngSpec grey;
    grey.width = 8;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    grey.bitDepth = 1;
    // One byte is the whole row: 0xA5 is 10100101, eight pixels of one bit.
    grey.rows = {{0xA5}};
    seeds.push_back(grey);
    PngSpec greyAlpha;
    greyAlpha.width = 2;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.rows = {{0x40, 0x80, 0xC0, 0xFF}};
    seeds.push_back(greyAlpha);
    PngSpec deep;
    deep.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    deep.bitDepth = 16;
    // One pixel, two bytes a sample. Both bytes of a sample are equal, so dropping the low byte
    // and scaling to 8 bits give the same result: 0xABAB becomes 0xAB.
    deep.rows = {{0xAB, 0xAB, 0xCD, 0xCD, 0xEF, 0xEF, 0x7F, 0x7F}};
    seeds.push_back(deep);
    PngSpec interlaced;
    interlaced.width = 3;
    interlaced.height = 3;
    interlaced.colorType = PNG_COLOR_TYPE_RGB;
    interlaced.interlaced = true;
    // Three pixels of three channels make the 9 bytes of a row.
    interlaced.rows.assign(3, Bytes(9, 0x5A));
    seeds.push_back(interlaced);
    return seeds;
}

std::vector<JpegSpec> jpegSeeds()
{
    std::vector<JpegSpec> seeds;
    for (const bool progressive : {false, true}) {
        JpegSpec rgb;
        rgb.width = 16;
        rgb.height = 8;
        rgb.progressive = progressive;
        // The casts wrap red at 256: pixel 86 gives 258, stored as 2. Blue falls from 255 to 128
        // over the 128 pixels.
        for (int i = 0; i < rgb.width * rgb.height; ++i)
            rgb.samples.insert(rgb.samples.end(), {uint8_t(i * 3), 100, uint8_t(255 - i)});
        seeds.push_back(rgb);
    }
    JpegSpec grey;
    grey.width = 9;
    grey.height = 5;
    grey.components = 1;
    grey.space = JCS_GRAYSCALE;
    // 9 * 5 single-channel samples. Neither side is a multiple of 8, so the blocks at the right
    // and bottom edges are only partly covered by the image.
    grey.samples.assign(45, 0x90);
    seeds.push_back(grey);
    JpegSpec cmyk;
    cmyk.width = 8;
    cmyk.height = 8;
    cmyk.components = 4;
    cmyk.space = JCS_CMYK;
    for (int i = 0; i < 64; ++i)
        cmyk.samples.insert(cmyk.samples.end(), {10, 20, 30, 40});
    seeds.push_back(cmyk);
    return seeds;
}

// Appends the low `bytes` bytes of the value, lowest first: 0x04034b50 in 4 bytes becomes 50 4B 03
// 04. Higher bytes are dropped, and `bytes` must not exceed 4, the width of the value.
void putLe(Bytes& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

struct ArchiveMember {
    std::string name;
    std::string content;
    bool deflated;
};

// A zip archive as the media builder writes one: local headers, then the
// member table and its end record.
Bytes makeArchive(const std::vector<ArchiveMember>& members)
{
    Bytes out;
    // Filled alongside the members, because each entry repeats the values of the local header and
    // adds its offset. It is appended once all members are out.
    Bytes table;
    for (const ArchiveMember& member : members) {
        Bytes packed(member.content.begin(), member.content.end());
        if (member.deflated) {
            z_stream stream{};
            // Negative window bits ask zlib for raw deflate data, without its own header and
            // checksum, which is the form a zip member holds.
            deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
            // deflateBound gives room for the worst case, so the single Z_FINISH call can
            // complete. The buffer is cut to the bytes really produced afterwards.
            packed.assign(deflateBound(&stream, member.content.size()), 0);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.content.data()));
            stream.avail_in = static_cast<uInt>(member.content.size());
            stream.next_out = packed.data();
            stream.avail_out = static_cast<uInt>(packed.size());
            deflate(&stream, Z_FINISH);
            packed.resize(stream.total_out);
            deflateEnd(&stream);
        }
        // Taken over the unpacked content, also for a deflated member, as the zip format asks.
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(member.content.data()), static_cast<uInt>(member.content.size())));
        // Read before the header is appended, so that it points at the member's signature.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t method = member.deflated ? 8 : 0;
        // The fixed part of a local header is 30 bytes, then come name and data. The stored
        // "media/board.txt" with its 12 bytes takes 30 + 15 + 12 = 57.
        putLe(out, 0x04034b50, 4);
        putLe(out, 20, 2);
        putLe(out, 0, 2);
        putLe(out, method, 2);
        putLe(out, 0, 4); // time and date
        putLe(out, crc, 4);
        putLe(out, static_cast<uint32_t>(packed.size()), 4);
        putLe(out, static_cast<uint32_t>(member.content.size()), 4);
        putLe(out, static_cast<uint32_t>(member.name.size()), 2);
        putLe(out, 0, 2);
        out.insert(out.end(), member.name.begin(), member.name.end());
        out.insert(out.end(), packed.begin(), packed.end());

        // The fixed part of a table entry is 46 bytes. Method, checksum, sizes and name must agree
        // with the local header above.
        putLe(table, 0x02014b50, 4);
        putLe(table, 20, 2);
        putLe(table, 20, 2);
        putLe(table, 0, 2);
        putLe(table, method, 2);
        putLe(table, 0, 4);
        putLe(table, crc, 4);
        putLe(table, static_cast<uint32_t>(packed.size()), 4);
        putLe(table, static_cast<uint32_t>(member.content.size()), 4);
        putLe(table, static_cast<uint32_t>(member.name.size()), 2);
        putLe(table, 0, 2); // extra
        putLe(table, 0, 2); // comment
        putLe(table, 0, 2); // disk
        putLe(table, 0, 2); // internal attributes
        putLe(table, 0, 4); // external attributes
        putLe(table, offset, 4);
        table.insert(table.end(), member.name.begin(), member.name.end());
    }
    // Must be read before the table is appended: the end record gives the place where the table
    // starts.
    const uint32_t tableAt = static_cast<uint32_t>(out.size());
    out.insert(out.end(), table.begin(), table.end());
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 4);
    // The count is written twice, for this disk and for the whole archive, which are the same in
    // an archive of one part.
    putLe(out, static_cast<uint32_t>(members.size()), 2);
    putLe(out, static_cast<uint32_t>(members.size()), 2);
    putLe(out, static_cast<uint32_t>(table.size()), 4);
    putLe(out, tableAt, 4);
    putLe(out, 0, 2);
    return out;
}

std::vector<Bytes> archiveSeeds()
{
    const std::string properties = "<properties><Integer id=\"SQUARES\" value=\"73\"/></properties>";
    // The first archive mixes deflated and stored members and holds the name that the archive
    // fuzzer always looks up. The second stores the same text under that name with ".!" added.
    return {
        makeArchive({{"media/properties/default.xml", properties, true},
                     {"media/board.txt", "stored bytes", false},
                     {"media/zeros.bin", std::string(3000, '\0'), true}}),
        makeArchive({{"media/properties/default.xml.!", properties, false}}),
    };
}

// UTF-16LE after its byte-order mark, in the names the fuzzer gives the
// sets and categories.
std::vector<Bytes> questionSeeds()
{
    // Besides plain lines this has a category in lower case, a CR LF ending, a letter beyond
    // ASCII, a set name the fuzzer does not define and a last line without a line feed.
    const std::string text = "Q_SET0_CAT0_1 Which is the longest river?\n"
                             "A_SET0_CAT0_1_1 The right one\n"
                             "A_SET0_CAT0_1_2 A wrong one\n"
                             "Q_SET1_cat5_2 Caf\xe9?\r\n"
                             "A_SET1_CAT5_2_1 Yes\n"
                             "A_NONE_CAT0_1_1 skipped\n"
                             "Q_SET0_CAT1_3 no line feed";
    Bytes bytes = {0xFF, 0xFE};
    for (const char c : text) {
        // Each character becomes one unit with a zero high byte: 'Q' gives 51 00. The cast keeps
        // \xe9 as E9 00, which is the code of that letter in UTF-16 too.
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return {bytes};
}

// Ogg Vorbis sounds from the tools' encoder (this program links no decoder),
// one of them claiming 2e9 frames, and a file as the WAV cache writes one.
std::vector<Bytes> soundSeeds(const std::filesystem::path& folder)
{
    std::vector<Bytes> seeds;
    struct Sound {
        int channels;
        int rate;
        size_t frames;
        bool noise;
    };
    // A fixed start, so every run generates the same noise.
    uint32_t draw = 1;
    for (const Sound& sound : {Sound{1, 22050, 2205, false}, Sound{2, 44100, 2205, false}, Sound{1, 22050, 22050, true}}) {
        std::vector<float> samples(sound.frames * static_cast<size_t>(sound.channels));
        for (size_t i = 0; i < samples.size(); ++i) {
            draw = draw * 1103515245u + 12345u;
            // Noise lies between 0 and 19999 / 65536, about 0.305. For a tone, i / channels is the
            // frame number, so both channels of a stereo frame get the same value.
            samples[i] = sound.noise ? static_cast<float>(static_cast<int32_t>(draw >> 16) % 20000) / 65536.0f
                                     : 0.3f * std::sin(0.05f * static_cast<float>(i / static_cast<size_t>(sound.channels)));
        }
        const std::string path = (folder / "encoded.ogg").string();
        std::string error;
        if (!korvane::audio::writeOggVorbis(path, samples, sound.channels, sound.rate, 0.4f, 7, error))
            return {};
        std::ifstream encoded(path, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(encoded), std::istreambuf_iterator<char>());
        // Closed before the removal, since some systems refuse to delete an open file. The next
        // sound uses the same path.
        encoded.close();
        std::filesystem::remove(path);
    }
    // More than one page: the last one's length is the one a decoder trusts.
    Bytes forged = seeds.back();
    // Works on a copy of the noise sound, the longest of the three, which stays a seed in its
    // unchanged form.
    korvane::testing::forgeOggLength(forged, 2000000000);
    seeds.push_back(forged);

    Bytes cache;
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "dep ", "test", "data"};
    // Appends the four letters without the terminating zero.
    auto tag = [&](int i) { cache.insert(cache.end(), tags[i], tags[i] + 4); };
    const uint32_t frames = 64;
    tag(0);
    // The RIFF size leaves out its own tag and size field: 4 for "WAVE", 24 for "fmt ", 22 for
    // "dep ", 8 for the head of "data" and 128 of samples make 186.
    putLe(cache, 58 + frames * 2, 4);
    tag(1);
    tag(2);
    putLe(cache, 16, 4);
    // PCM with one channel of 16 bits: 2 bytes a frame, hence 22050 * 2 = 44100 bytes a second.
    putLe(cache, 1, 2);
    putLe(cache, 1, 2);
    putLe(cache, 22050, 4);
    putLe(cache, 44100, 4);
    putLe(cache, 2, 2);
    putLe(cache, 16, 2);
    tag(3);
    // The 14 bytes are the four fields that follow: 2 + 4 + 4 + 4. A change to them must change
    // this size and the 58 above.
    putLe(cache, 14, 4);
    putLe(cache, 4, 2);
    tag(4);
    putLe(cache, 0, 4);
    putLe(cache, 0, 4);
    tag(5);
    putLe(cache, frames * 2, 4);
    // A rising ramp that ends at 63 * 500 = 31500, still within a signed 16-bit sample.
    for (uint32_t i = 0; i < frames; ++i)
        putLe(cache, i * 500, 2);
    seeds.push_back(cache);
    return seeds;
}

// Names the files seed0, seed1 and so on, plus the extension. It stops at the first seed that is
// empty or cannot be written, and leaves those already written in place.
bool writeAll(const std::filesystem::path& folder, const char* extension, const std::vector<Bytes>& files)
{
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].empty() ||
            !korvane::testing::writeBytes((folder / ("seed" + std::to_string(i) + extension)).string(), files[i]))
            return false;
    }
    return true;
}

} // namespace

// Returns 0 when done, 1 when seeds cannot be written and 2 on wrong usage.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane-fuzz-seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::vector<Bytes> pngs;
    for (const PngSpec& spec : pngSeeds())
        pngs.push_back(korvane::testing::makePng(spec));
    std::vector<Bytes> jpegs;
    for (const JpegSpec& spec : jpegSeeds())
        jpegs.push_back(korvane::testing::makeJpeg(spec));
    // The tests run in order and stop at the first failure, so later folders are then not filled.
    if (!writeAll(out / "png", ".png", pngs) || !writeAll(out / "jpeg", ".jpg", jpegs) ||
        !writeAll(out / "archive", ".dat", archiveSeeds()) || !writeAll(out / "questions", ".txt", questionSeeds())) {
        std::fprintf(stderr, "korvane-fuzz-seeds: cannot write the seeds below %s\n", argv[1]);
        return 1;
    }
    // Made ahead of writeAll, because soundSeeds runs first as its argument and puts its temporary
    // file in this folder.
    std::filesystem::create_directories(out / "sound");
    // The WAV cache file gets the .ogg ending as well. The sound fuzzer tries each input both as
    // Ogg and as a cache file.
    if (!writeAll(out / "sound", ".ogg", soundSeeds(out / "sound"))) {
        std::fprintf(stderr, "korvane-fuzz-seeds: cannot write the sound seeds below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
