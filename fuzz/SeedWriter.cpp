// Writes the image seeds of the fuzzers, made like the decoding tests'
// fixtures:  korvane-fuzz-seeds <folder>  fills <folder>/png and <folder>/jpeg.

#include "ImageFixtures.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using korvane::testing::Bytes;
using korvane::testing::JpegSpec;
using korvane::testing::PngSpec;

std::vector<PngSpec> pngSeeds()
{
    std::vector<PngSpec> seeds;
    PngSpec rgba;
    rgba.width = 2;
    rgba.rows = {{255, 0, 0, 128, 0, 255, 0, 255}};
    seeds.push_back(rgba);
    PngSpec palette;
    palette.width = 3;
    palette.colourType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 0, 0}, {0, 0, 255}, {10, 20, 30}};
    palette.paletteAlpha = {0, 128};
    palette.rows = {{0, 1, 2}};
    seeds.push_back(palette);
    PngSpec grey;
    grey.width = 8;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    grey.bitDepth = 1;
    grey.rows = {{0xA5}};
    seeds.push_back(grey);
    PngSpec greyAlpha;
    greyAlpha.width = 2;
    greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.rows = {{0x40, 0x80, 0xC0, 0xFF}};
    seeds.push_back(greyAlpha);
    PngSpec deep;
    deep.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    deep.bitDepth = 16;
    deep.rows = {{0xAB, 0xAB, 0xCD, 0xCD, 0xEF, 0xEF, 0x7F, 0x7F}};
    seeds.push_back(deep);
    PngSpec interlaced;
    interlaced.width = 3;
    interlaced.height = 3;
    interlaced.colourType = PNG_COLOR_TYPE_RGB;
    interlaced.interlaced = true;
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
        for (int i = 0; i < rgb.width * rgb.height; ++i)
            rgb.samples.insert(rgb.samples.end(), {uint8_t(i * 3), 100, uint8_t(255 - i)});
        seeds.push_back(rgb);
    }
    JpegSpec grey;
    grey.width = 9;
    grey.height = 5;
    grey.components = 1;
    grey.space = JCS_GRAYSCALE;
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
    if (!writeAll(out / "png", ".png", pngs) || !writeAll(out / "jpeg", ".jpg", jpegs)) {
        std::fprintf(stderr, "korvane-fuzz-seeds: cannot write the seeds below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
