// questiongen --properties FILE... --text OUT --scrambled OUT SOURCE...: checks
// the question sources against the question sets and categories of the
// property files and writes the question text (UTF-16LE) and its scrambled
// stored form. Any fault writes nothing and fails the build.

#include "QuestionSource.h"

#include "core/Scrambler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Written beside the target and renamed, so that a failed run never leaves
// half a file behind.
bool writeWhole(const std::filesystem::path& target, const std::vector<uint8_t>& bytes)
{
    std::error_code code;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), code);
    const std::filesystem::path temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, code);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, code);
    if (code) {
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> propertyFiles;
    std::vector<std::string> sources;
    std::string textPath;
    std::string scrambledPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--properties" && i + 1 < argc)
            propertyFiles.push_back(argv[++i]);
        else if (argument == "--text" && i + 1 < argc)
            textPath = argv[++i];
        else if (argument == "--scrambled" && i + 1 < argc)
            scrambledPath = argv[++i];
        else
            sources.push_back(argument);
    }
    if (propertyFiles.empty() || textPath.empty() || scrambledPath.empty()) {
        std::fprintf(stderr, "usage: %s --properties FILE... --text OUT --scrambled OUT SOURCE...\n", argv[0]);
        return 2;
    }

    korvane::tools::QuestionIdentifiers ids;
    std::string error;
    if (!korvane::tools::readIdentifiers(propertyFiles, ids, error)) {
        std::fprintf(stderr, "questiongen: %s\n", error.c_str());
        return 1;
    }
    // Sorted, so that the same sources give the same bytes.
    std::sort(sources.begin(), sources.end());
    std::vector<korvane::tools::SourceDeck> decks;
    std::vector<std::string> faults;
    for (const std::string& source : sources) {
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            faults.push_back(source + ": cannot read");
            continue;
        }
        std::ostringstream content;
        content << in.rdbuf();
        korvane::tools::SourceDeck deck;
        if (korvane::tools::parseSource(source, content.str(), ids, deck, faults))
            decks.push_back(std::move(deck));
    }
    korvane::tools::checkAcrossSets(decks, faults);
    std::vector<uint8_t> text;
    korvane::tools::writeQuestionText(decks, text, faults);
    if (!faults.empty()) {
        for (const std::string& fault : faults)
            std::fprintf(stderr, "questiongen: %s\n", fault.c_str());
        return 1;
    }
    std::vector<uint8_t> scrambled = text;
    tessaly2::descrambleBuffer(scrambled.data(), scrambled.size());
    if (!writeWhole(textPath, text) || !writeWhole(scrambledPath, scrambled)) {
        std::fprintf(stderr, "questiongen: cannot write the question text\n");
        return 1;
    }
    return 0;
}
