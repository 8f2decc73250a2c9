// korvane-artgen --board <board.def> --palette <palette.def> --fonts <dir>
//                --output <generated-media folder> [--list <file>]
// Draws the art of the default media set into <folder>/images/. --list
// writes the relative paths of the images made, one a line (the build's
// record of what it made).

#include "Art.h"
#include "BoardLayout.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace korvane::art {

void ArtOutput::write(const ArtCanvas& canvas, const std::string& relativePath)
{
    const std::filesystem::path path = std::filesystem::path(folder) / relativePath;
    // The error code is dropped: if the folder could not be made, writing the PNG below fails and
    // is reported there.
    std::error_code code;
    std::filesystem::create_directories(path.parent_path(), code);
    if (!canvas.writePng(path.string())) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        failed = true;
        return;
    }
    // Only images that were written get here, so --list never names a failed one.
    written.push_back(relativePath);
}

cairo_font_face_t* ArtOutput::face(const std::string& fileName)
{
    const std::string path = (std::filesystem::path(fontFolder) / fileName).string();
    cairo_font_face_t* made = loadFontFace(path);
    if (!made) {
        std::fprintf(stderr, "artgen: cannot read the font %s\n", path.c_str());
        // The null goes back to the caller and drawing continues; `failed` is what makes main
        // return 1 at the end.
        failed = true;
    }
    return made;
}

} // namespace korvane::art

int main(int argc, char** argv)
{
    std::string board;
    std::string palette;
    std::string list;
    korvane::art::ArtOutput out;
    // Takes options in pairs. With an odd number of arguments the last one is left unread, and
    // argc % 2 == 0 below turns that into the usage message: with argc 4, i = 1 reads a pair and
    // argument 3 is left over.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--board")
            board = argv[i + 1];
        else if (option == "--palette")
            palette = argv[i + 1];
        else if (option == "--fonts")
            out.fontFolder = argv[i + 1];
        else if (option == "--output")
            out.folder = argv[i + 1];
        else if (option == "--list")
            list = argv[i + 1];
        else {
            std::fprintf(stderr, "artgen: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (argc % 2 == 0 || board.empty() || palette.empty() || out.fontFolder.empty() || out.folder.empty()) {
        std::fprintf(stderr, "usage: %s --board <board.def> --palette <palette.def> --fonts <dir> --output <dir> "
                             "[--list <file>]\n", argv[0]);
        return 2;
    }

    korvane::tools::BoardLayout layout;
    std::string error;
    std::vector<std::string> faults;
    // validate runs only after a parse that worked, so an empty `error` means the text comes from
    // `faults`, which must then hold at least one entry.
    if (!layout.parseFile(board, error) || !layout.validate(faults)) {
        std::fprintf(stderr, "artgen: %s: %s\n", board.c_str(), error.empty() ? faults.front().c_str() : error.c_str());
        return 1;
    }
    if (!out.palette.parseFile(palette, error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }

    korvane::art::drawBoard(out, layout);
    korvane::art::drawPieces(out);
    korvane::art::drawInterface(out);
    korvane::art::drawScreenPieces(out);
    korvane::art::drawQuestionPieces(out);
    korvane::art::drawPanelPieces(out);
    korvane::art::drawChoicePieces(out, layout);
    korvane::art::drawDialogPieces(out);
    korvane::art::drawLevelEndPieces(out);
    korvane::art::drawEffects(out);

    // Asked only after every draw function ran, so one message can cover the colours of all
    // images. Images may be on disk by then, but the status is 1 and no list is written.
    if (!out.palette.missing().empty()) {
        std::fprintf(stderr, "artgen: %s lacks the colours%s\n", palette.c_str(), out.palette.missing().c_str());
        return 1;
    }
    if (out.failed)
        return 1;
    if (!list.empty()) {
        std::ofstream file(list, std::ios::binary | std::ios::trunc);
        for (const std::string& path : out.written)
            file << path << '\n';
        // A failed open leaves the stream in a failed state through the loop, so it is caught here
        // as well.
        if (!file) {
            std::fprintf(stderr, "artgen: cannot write %s\n", list.c_str());
            return 1;
        }
    }
    return 0;
}
