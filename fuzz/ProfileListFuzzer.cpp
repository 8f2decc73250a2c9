// The stored player list, through the profiles' own load: the input is the
// list's clear text, scrambled here and stored where the game keeps it, so
// that descrambling, parsing, the version check and the players' records
// all run. A data folder of this process's own takes whatever the load
// writes (a dropped list's rewrite, a backup).

#include "FuzzInput.h"

#include "core/ConstantRegistry.h"
#include "core/Files.h"
#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "core/Scrambler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string& dataHome()
{
    static const std::string folder = [] {
        const std::string made = korvane::fuzz::inputPath(".home");
        std::filesystem::create_directories(made);
        setenv("XDG_DATA_HOME", made.c_str(), 1);
        tessaly2::registerEngineClasses();
        tessaly2::ConstantRegistry::create();
        tessaly2::Ref<tessaly2::Value> name = new tessaly2::Value("GAME_NAME", std::string("FuzzedGame"));
        tessaly2::ConstantRegistry::storeString(*name);
        return made;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dataHome();
    const std::string game = tessaly2::getOwnGameDataFolder();
    if (game.empty())
        return 0;
    std::error_code ignored;
    std::filesystem::remove_all(game, ignored);
    const std::string players = game + "/players";
    std::filesystem::create_directories(players, ignored);

    std::vector<uint8_t> stored(data, data + size);
    tessaly2::descrambleBuffer(stored.data(), stored.size());
    if (!korvane::fuzz::writeInput(players + "/players.plrs.!", stored.data(), stored.size()))
        return 0;
    tessaly2::PlayerProfiles* profiles = tessaly2::PlayerProfiles::create("2", true);
    profiles->load();
    for (const auto& player : profiles->players())
        player->getName();
    tessaly2::PlayerProfiles::destroy();
    return 0;
}
