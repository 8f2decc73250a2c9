/*
 * Checks the decoding of PNG and JPEG data into 32-bit ARGB surfaces, from memory and from files.
 * Most tests encode a small image with known pixels, decode it and compare; PNG must match
 * exactly, JPEG within a tolerance because it is lossy. Others damage the encoded bytes and expect
 * an empty reference back. The fixture in the middle drives the JPEG memory source by hand through
 * libjpeg's callbacks, without decoding an image.
 */
#include "graphics/ImageDecoding.h"
#include "graphics/JpegMemorySource.h"

#include "ImageFixtures.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using korvane::testing::Bytes;
using korvane::testing::JpegSpec;
using korvane::testing::makeJpeg;
using korvane::testing::makePng;
using korvane::testing::makeRgbaPng;
using korvane::testing::makeSolidJpeg;
using korvane::testing::PngSpec;
using korvane::testing::ScratchFolder;
using tessaly2::MemorySurface32;
using tessaly2::Ref;

uint32_t pixelAt(const MemorySurface32& surface, int32_t x, int32_t y)
{
    return surface.row32(y)[x];
}

// Lists the pixels row by row from the top. The list does not carry the shape, so a 2 x 3 image
// can equal a 3 x 2 one; tests that care check width and height as well.
std::vector<uint32_t> allPixels(const MemorySurface32& surface)
{
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < surface.getHeight(); ++y)
        for (int32_t x = 0; x < surface.getWidth(); ++x)
            pixels.push_back(pixelAt(surface, x, y));
    return pixels;
}

Ref<MemorySurface32> decodePng(const Bytes& bytes)
{
    return tessaly2::loadPngMemory(bytes.data(), bytes.size());
}

Ref<MemorySurface32> decodeJpeg(const Bytes& bytes)
{
    return tessaly2::loadJpeg(bytes.data(), bytes.size());
}

// Compares all four bytes, alpha included, each within the tolerance. The bytes are widened to int
// first, so a difference can go negative instead of wrapping: 0xC3 against 0xC8 gives -5, which
// passes at 6.
bool near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

TEST(PngDecoding, TwoPixelRgbaKeepsAlphaAndColorsFromMemoryAndFile)
{
    const Bytes png = makeRgbaPng(2, 1, {0x80FF0000u, 0xFF00FF00u});
    ASSERT_FALSE(png.empty());
    Ref<MemorySurface32> fromMemory = decodePng(png);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->getWidth(), 2);
    EXPECT_EQ(fromMemory->getHeight(), 1);
    // The half-transparent red keeps its full 0xFF, so colours are not multiplied by alpha.
    EXPECT_EQ(allPixels(*fromMemory), (std::vector<uint32_t>{0x80FF0000u, 0xFF00FF00u}));

    ScratchFolder folder;
    ASSERT_TRUE(korvane::testing::writeBytes(folder.file("two.png"), png));
    EXPECT_TRUE(tessaly2::isPngFile(folder.file("two.png")));
    Ref<MemorySurface32> fromFile = tessaly2::loadPngFile(folder.file("two.png"));
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(allPixels(*fromFile), allPixels(*fromMemory));
}

TEST(PngDecoding, PaletteWithTransparencyComesOutOpaque)
{
    PngSpec spec;
    spec.width = 3;
    spec.colorType = PNG_COLOR_TYPE_PALETTE;
    spec.palette = {{255, 0, 0}, {0, 0, 255}, {10, 20, 30}};
    // Alpha is given for the first two of three entries. The expected pixels are opaque all the
    // same: 0 and 128 are ignored.
    spec.paletteAlpha = {0, 128};
    spec.rows = {{0, 1, 2}};
    Ref<MemorySurface32> surface = decodePng(makePng(spec));
    ASSERT_TRUE(surface);
    EXPECT_EQ(allPixels(*surface), (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu, 0xFF0A141Eu}));
}

// Every layout the libraries can store is widened to 8-bit ARGB; none leaves
// pixels unset.
TEST(PngDecoding, OtherDepthsAndColorTypesAreExpanded)
{
    struct Case {
        const char* name;
        PngSpec spec;
        std::vector<uint32_t> expected;
    };
    std::vector<Case> cases;
    {
        PngSpec s;
        s.width = 8;
        s.colorType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = 1;
        s.rows = {{0xA5}}; // 1010 0101
        cases.push_back({"grey 1-bit", s,
                         {0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u,
                          0xFFFFFFFFu}});
    }
    {
        PngSpec s;
        s.width = 2;
        s.colorType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = 4;
        // Two pixels share the byte, the high half first. Four bits widen by a factor of 17, so 15
        // becomes 0xFF and 1 becomes 0x11.
        s.rows = {{0xF1}};
        cases.push_back({"grey 4-bit", s, {0xFFFFFFFFu, 0xFF111111u}});
    }
    {
        PngSpec s;
        s.width = 2;
        s.colorType = PNG_COLOR_TYPE_GRAY;
        s.rows = {{0x40, 0xC0}};
        cases.push_back({"grey 8-bit", s, {0xFF404040u, 0xFFC0C0C0u}});
    }
    {
        PngSpec s;
        s.width = 2;
        s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        s.rows = {{0x40, 0x80, 0xC0, 0xFF}};
        cases.push_back({"grey with alpha", s, {0x80404040u, 0xFFC0C0C0u}});
    }
    {
        PngSpec s;
        s.width = 1;
        s.colorType = PNG_COLOR_TYPE_RGB;
        s.bitDepth = 16;
        // Both bytes of each 16-bit sample are equal, so scaling to 8 bits and dropping the low
        // byte give the same result.
        s.rows = {{0x12, 0x12, 0x34, 0x34, 0x56, 0x56}};
        cases.push_back({"RGB 16-bit", s, {0xFF123456u}});
    }
    {
        PngSpec s;
        s.width = 1;
        s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        s.bitDepth = 16;
        s.rows = {{0xAB, 0xAB, 0xCD, 0xCD, 0xEF, 0xEF, 0x7F, 0x7F}};
        cases.push_back({"RGBA 16-bit", s, {0x7FABCDEFu}});
    }
    {
        PngSpec s;
        s.width = 4;
        s.colorType = PNG_COLOR_TYPE_PALETTE;
        s.bitDepth = 2;
        s.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
        s.rows = {{0x1B}}; // 0 1 2 3
        cases.push_back({"palette 2-bit", s, {0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFF0A0B0Cu}});
    }
    {
        PngSpec s;
        s.width = 3;
        s.height = 3;
        s.colorType = PNG_COLOR_TYPE_RGB;
        // An interlaced image arrives in several passes that each fill in scattered pixels. Every
        // pixel has its own value here, so a misplaced one shows: x 1, y 2 gives 10 * 7 = 70,
        // hence 0xFF464748.
        s.interlaced = true;
        std::vector<uint32_t> expected;
        for (int y = 0; y < 3; ++y) {
            Bytes row;
            for (int x = 0; x < 3; ++x) {
                const uint8_t v = static_cast<uint8_t>(10 * (y * 3 + x));
                row.insert(row.end(), {v, uint8_t(v + 1), uint8_t(v + 2)});
                expected.push_back(0xFF000000u | uint32_t{v} << 16 | uint32_t(v + 1) << 8 | uint32_t(v + 2));
            }
            s.rows.push_back(row);
        }
        cases.push_back({"RGB interlaced", s, expected});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<MemorySurface32> surface = decodePng(makePng(c.spec));
        ASSERT_TRUE(surface);
        EXPECT_EQ(allPixels(*surface), c.expected);
    }
}

TEST(PngDecoding, DamagedDataFailsCleanly)
{
    std::vector<uint32_t> pixels(64 * 64);
    // The multiplication scatters the values so that they compress badly. The file must be long
    // enough for the cuts below.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(i * 2654435761u);
    const Bytes png = makeRgbaPng(64, 64, pixels);
    ASSERT_GT(png.size(), 200u);
    // The cuts fall inside the 8-byte signature, right after it, inside the header chunk, just
    // past that chunk's end at byte 33, halfway, and 13 bytes from the end. The closing chunk
    // takes 12 bytes, so the last cut also takes a byte of the chunk before it.
    for (const size_t length : {size_t{4}, size_t{8}, size_t{20}, size_t{40}, png.size() / 2, png.size() - 13}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(tessaly2::loadPngMemory(png.data(), length));
    }
    Bytes badCrc = png;
    badCrc[40] ^= 0x55; // inside the first data chunk
    EXPECT_FALSE(decodePng(badCrc));
    EXPECT_FALSE(decodePng(Bytes{'G', 'I', 'F', '8', '9', 'a'}));
    EXPECT_FALSE(tessaly2::loadPngMemory(nullptr, 0));

    ScratchFolder folder;
    ASSERT_TRUE(korvane::testing::writeBytes(folder.file("cut.png"), Bytes(png.begin(), png.begin() + 100)));
    EXPECT_FALSE(tessaly2::loadPngFile(folder.file("cut.png")));
    EXPECT_FALSE(tessaly2::isPngFile(folder.file("missing.png")));
    EXPECT_FALSE(tessaly2::loadPngFile(folder.file("missing.png")));
}

TEST(PngDecoding, SizeBeyondTheSurfaceLimitIsRefused)
{
    // A valid header claiming 65536 x 65536 pixels (16 GiB of ARGB).
    PngSpec spec;
    spec.width = 1;
    spec.rows = {{1, 2, 3, 4}};
    Bytes png = makePng(spec);
    // The signature (8) and the header chunk (25) fill the first 33 bytes, so the patches below
    // stay inside the data.
    ASSERT_GT(png.size(), 33u);
    // Width and height, four bytes each with the highest first, stand at offset 16; 0, 1, 0, 0
    // reads as 65536.
    const uint8_t big[8] = {0, 1, 0, 0, 0, 1, 0, 0};
    std::copy(big, big + 8, png.begin() + 16);
    // The header's CRC covers the size: libpng would refuse the chunk first.
    png_uint_32 crc = static_cast<png_uint_32>(crc32(0, png.data() + 12, 17));
    // The sum covers the chunk's type (4) and data (13), 17 bytes from offset 12. It is stored
    // highest byte first at 29 to 32.
    for (int i = 0; i < 4; ++i)
        png[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    EXPECT_FALSE(decodePng(png));
}

// Gives each test a fresh decompressor with no image read, so a test can install a source and call
// its functions as the decoder would.
class JpegSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The error manager must be in place before the decompressor is created, since libjpeg
        // reports failures of that call through it too.
        decompressor.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&decompressor);
    }
    void TearDown() override { jpeg_destroy_decompress(&decompressor); }

    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors{};
};

TEST_F(JpegSourceTest, HandsTheDataOverInPiecesThenAnEndMarker)
{
    Bytes data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    tessaly2::setJpegMemorySource(&decompressor, data.data(), data.size());
    jpeg_source_mgr* source = decompressor.src;
    ASSERT_TRUE(source);
    // The source starts with an empty buffer; the first bytes come only with the first fill.
    EXPECT_EQ(source->bytes_in_buffer, 0u);

    Bytes seen;
    std::vector<size_t> pieces;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(source->fill_input_buffer(&decompressor));
        pieces.push_back(source->bytes_in_buffer);
        seen.insert(seen.end(), source->next_input_byte, source->next_input_byte + source->bytes_in_buffer);
    }
    // 10000 bytes arrive as 4096 + 4096 + 1808.
    EXPECT_EQ(pieces, (std::vector<size_t>{4096, 4096, 1808}));
    EXPECT_EQ(seen, data);
    // Once the data has run out, each fill still succeeds and hands over an end-of-image marker,
    // so a decoder reading a cut file comes to an end.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(source->fill_input_buffer(&decompressor));
        ASSERT_EQ(source->bytes_in_buffer, 2u);
        EXPECT_EQ(source->next_input_byte[0], 0xFF);
        EXPECT_EQ(source->next_input_byte[1], JPEG_EOI);
    }
}

TEST_F(JpegSourceTest, SkipsWithinTheBufferAndBeyondIt)
{
    Bytes data(9000);
    // A period of 251 does not divide the 4096-byte piece, so a wrong position shows: data[5100]
    // is 80, while 4096 bytes earlier stands 0.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i % 251);
    tessaly2::setJpegMemorySource(&decompressor, data.data(), data.size());
    jpeg_source_mgr* source = decompressor.src;
    source->fill_input_buffer(&decompressor);
    source->skip_input_data(&decompressor, 100);
    EXPECT_EQ(source->bytes_in_buffer, 4096u - 100);
    EXPECT_EQ(source->next_input_byte[0], data[100]);
    // 3996 left in the buffer, 1004 more skipped in the source.
    source->skip_input_data(&decompressor, 5000);
    EXPECT_EQ(source->bytes_in_buffer, 0u);
    source->fill_input_buffer(&decompressor);
    // The 3900 bytes left fit in one piece.
    EXPECT_EQ(source->bytes_in_buffer, 9000u - 5100);
    EXPECT_EQ(source->next_input_byte[0], data[5100]);
    // Skipping past the end leaves only the end marker.
    source->skip_input_data(&decompressor, 100000);
    source->fill_input_buffer(&decompressor);
    EXPECT_EQ(source->bytes_in_buffer, 2u);
}

TEST(JpegDecoding, RgbImageDecodesOpaqueFromMemoryAndFile)
{
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive);
        JpegSpec spec;
        spec.width = 40;
        spec.height = 30;
        spec.progressive = progressive;
        // The red value changes at x 20. The probes at x 5 and 35 lie well away from that edge,
        // where compression blurs the two halves into each other.
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x)
                spec.samples.insert(spec.samples.end(), {x < 20 ? uint8_t(200) : uint8_t(20), 100, 50});
        const Bytes jpeg = makeJpeg(spec);
        ASSERT_FALSE(jpeg.empty());
        Ref<MemorySurface32> surface = decodeJpeg(jpeg);
        ASSERT_TRUE(surface);
        EXPECT_EQ(surface->getWidth(), 40);
        EXPECT_EQ(surface->getHeight(), 30);
        EXPECT_TRUE(near(pixelAt(*surface, 5, 5), 0xFFC86432u, 6)) << std::hex << pixelAt(*surface, 5, 5);
        EXPECT_TRUE(near(pixelAt(*surface, 35, 25), 0xFF146432u, 6)) << std::hex << pixelAt(*surface, 35, 25);

        ScratchFolder folder;
        ASSERT_TRUE(korvane::testing::writeBytes(folder.file("a.jpg"), jpeg));
        Ref<MemorySurface32> fromFile = tessaly2::loadJpegFile(folder.file("a.jpg"));
        ASSERT_TRUE(fromFile);
        EXPECT_EQ(allPixels(*fromFile), allPixels(*surface));
    }
}

// Three bytes a pixel are read from the decoder: a greyscale file is widened
// to RGB, a CMYK one (which cannot become RGB) is refused.
TEST(JpegDecoding, GreyscaleIsWidenedAndCmykRefused)
{
    // 17 x 9 is one pixel more than whole 8 x 8 blocks in both directions, so the loop also covers
    // pixels from partly used blocks.
    Ref<MemorySurface32> grey = decodeJpeg(makeSolidJpeg(17, 9, 1, JCS_GRAYSCALE, {0x90}));
    ASSERT_TRUE(grey);
    for (const uint32_t p : allPixels(*grey))
        ASSERT_TRUE(near(p, 0xFF909090u, 2)) << std::hex << p;

    const Bytes cmyk = makeSolidJpeg(8, 8, 4, JCS_CMYK, {10, 20, 30, 40});
    // Makes sure that there is a file to refuse; empty data would fail as well and prove nothing
    // about CMYK.
    ASSERT_FALSE(cmyk.empty());
    EXPECT_FALSE(decodeJpeg(cmyk));
}

TEST(JpegDecoding, CorruptDataFailsAndTruncatedDataKeepsWhatWasDecoded)
{
    JpegSpec spec;
    spec.width = 128;
    spec.height = 128;
    // The top 16 rows are plain blue and the rest is a gradient. The blue rows come first in the
    // data, so they are decoded before a cut near the end is reached.
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            spec.samples.insert(spec.samples.end(), {uint8_t(y < 16 ? 0 : x * 2), uint8_t(y < 16 ? 0 : y), 255});
    const Bytes jpeg = makeJpeg(spec);
    ASSERT_GT(jpeg.size(), 2000u);

    // A start marker followed at once by the end marker holds no image; the next line keeps the
    // start marker alone.
    EXPECT_FALSE(decodeJpeg(Bytes{0xFF, 0xD8, 0xFF, 0xD9}));
    EXPECT_FALSE(decodeJpeg(Bytes(jpeg.begin(), jpeg.begin() + 2)));
    EXPECT_FALSE(decodeJpeg(Bytes{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}));
    EXPECT_FALSE(tessaly2::loadJpeg(nullptr, 0));
    // The frame header's component count becomes 0.
    Bytes noComponents = jpeg;
    // After the marker FF C0 come length (2), precision (1), height (2) and width (2), which puts
    // the component count at i + 9. The loop bound keeps that index inside the data.
    for (size_t i = 0; i + 9 < noComponents.size(); ++i) {
        if (noComponents[i] == 0xFF && noComponents[i + 1] == 0xC0) {
            noComponents[i + 9] = 0;
            break;
        }
    }
    EXPECT_FALSE(decodeJpeg(noComponents));

    // Unlike a cut PNG, a JPEG that loses its last quarter still gives a surface of full size,
    // with the rows decoded before the cut in place.
    Ref<MemorySurface32> truncated = decodeJpeg(Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() * 3 / 4));
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated->getWidth(), 128);
    EXPECT_TRUE(near(pixelAt(*truncated, 1, 1), 0xFF0000FFu, 6));

    ScratchFolder folder;
    EXPECT_FALSE(tessaly2::loadJpegFile(folder.file("missing.jpg")));
}

} // namespace
