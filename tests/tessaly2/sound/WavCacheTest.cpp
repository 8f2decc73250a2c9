/*
 * Checks the cache that turns Ogg files into WAV files in the game's temporary folder.
 * prepareWavCache() returns the cache file's name, or an empty string when there is none, and its
 * second argument tells a failed sound from a cache that was merely not made. The tests cover the
 * file's layout, its reuse, its repair when damaged, and the cases where nothing may be written.
 * The folder depends on the game name, so setGameName() has to run before a cache is asked for.
 */
#include "sound/SoundManager.h"
#include "sound/WavCache.h"

#include "core/ConstantRegistry.h"
#include "core/Files.h"
#include "platform/Fsound.h"
#include "platform/SoundDecoder.h"
#include "platform/SoundOutput.h"

#include "OggPages.h"
#include "ScratchFolder.h"
#include "SoundFixtures.h"
#include "TemporaryDataHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace tessaly2;
using korvane::testing::readBytes;
using korvane::testing::ScratchFolder;
using korvane::testing::TemporaryDataHome;

namespace {

// The top byte is cast before the shift, because a value of 128 or more shifted by 24 does not fit
// a signed int. The caller makes sure that four bytes follow the position.
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// Rebuilds the registry with this one entry. The resets come after the name is stored, so that a
// name or folder remembered from an earlier call is not used again.
void setGameName(const std::string& name)
{
    ConstantRegistry::destroy();
    ConstantRegistry::create();
    Ref<Value> entry = new Value("GAME_NAME", name);
    ConstantRegistry::storeString(*entry);
    ConstantRegistry::resetGameNameForTesting();
    resetFolderCachesForTests();
}

class WavCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Done first, so that the folders are worked out for this name from the start.
        setGameName("Korvane");
        platform::setSoundOutputOverride(&output);
        SoundManager::create(44100, 32);
        // The cache is made just when there is an output to play it.
        ASSERT_TRUE(SoundManager::instance()->hasPcmOutput());
    }
    void TearDown() override
    {
        SoundManager::destroy();
        platform::setSoundOutputOverride(nullptr);
        ConstantRegistry::destroy();
        // Leaves no name behind for the next test.
        ConstantRegistry::resetGameNameForTesting();
    }

    std::string oneSecondOgg(const std::string& name)
    {
        const std::string path = folder.file(name);
        // The name may contain folders, such as "a/click.ogg", which do not exist yet.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(korvane::testing::writeOgg(path, korvane::testing::sineWave(44100, 2, 44100, 440, 9000), 2, 44100));
        return path;
    }

    // Declared first, so it is in place before SetUp() looks up any folder and is removed after
    // everything else.
    const TemporaryDataHome dataHome;
    ScratchFolder folder;
    platform::NullSoundOutput output;
};

} // namespace

// The header takes 66 bytes: the usual RIFF and format parts up to 36, a "dep " chunk with 14
// bytes of content, and the "data" header at 58. One second is 44100 frames x 2 channels x 2
// bytes, 176400 in all, which makes 176466 with the header.
TEST_F(WavCacheTest, OneSecondOfStereoBecomesTheCacheFileLayout)
{
    const std::string source = oneSecondOgg("tone.ogg");
    // Starts as the opposite of the expected result, so the call has to set it.
    bool failed = true;
    const std::string cache = prepareWavCache(source, failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(cache, wavCacheFileName(source));
    // rfind() with position 0 tests for a prefix: the temporary folder, then the source's base
    // name and an underscore.
    EXPECT_EQ(cache.rfind(getTempFolder() + "/tone_", 0), 0u);
    const auto bytes = readBytes(cache);
    ASSERT_EQ(bytes.size(), 176466u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // A RIFF size leaves out its own first 8 bytes: 176466 - 8.
    EXPECT_EQ(le32(bytes, 4), 176458u);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(bytes, 24), 44100u);
    EXPECT_EQ(le32(bytes, 28), 176400u);
    EXPECT_EQ(std::memcmp(bytes.data() + 36, "dep ", 4), 0);
    EXPECT_EQ(le32(bytes, 40), 14u);
    EXPECT_EQ(std::memcmp(bytes.data() + 46, "test", 4), 0);
    EXPECT_NE(le32(bytes, 54), 0u); // the source's time, high part
    EXPECT_EQ(std::memcmp(bytes.data() + 58, "data", 4), 0);
    EXPECT_EQ(le32(bytes, 62), 176400u);

    // The mixer reads it back, stepping over the "dep " chunk.
    platform::PcmSound decoded;
    // The decoder has to skip a chunk it does not know by its size, which a wrong length at offset
    // 40 would break.
    ASSERT_TRUE(platform::decodeWhole(platform::ByteSource::openFile(cache), decoded));
    EXPECT_EQ(decoded.frames(), 44100u);
    EXPECT_EQ(decoded.channels, 2);
}

TEST_F(WavCacheTest, ASecondLoadReusesTheFileAndAnEmptyOneIsMadeAgain)
{
    const std::string source = oneSecondOgg("tone.ogg");
    bool failed = false;
    const std::string cache = prepareWavCache(source, failed);
    ASSERT_FALSE(cache.empty());
    // Without its source a new decode would fail: the file is used as it is.
    std::filesystem::remove(source);
    EXPECT_EQ(prepareWavCache(source, failed), cache);
    EXPECT_FALSE(failed);

    // Same path as before, so the cache name is the same, and there is a source to decode again.
    const std::string again = oneSecondOgg("tone.ogg");
    // An empty file is not accepted as a cache although it exists under the right name.
    std::filesystem::resize_file(cache, 0);
    EXPECT_EQ(prepareWavCache(again, failed), cache);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::filesystem::file_size(cache), 176466u);
}

// The name must depend on the folder as well as the base name, or the second sound would be given
// the first one's cache.
TEST_F(WavCacheTest, OneBaseNameInTwoFoldersGetsTwoFiles)
{
    const std::string first = oneSecondOgg("a/click.ogg");
    const std::string second = oneSecondOgg("b/click.ogg");
    bool failed = false;
    const std::string one = prepareWavCache(first, failed);
    const std::string two = prepareWavCache(second, failed);
    EXPECT_NE(one, two);
    EXPECT_TRUE(std::filesystem::exists(one));
    EXPECT_TRUE(std::filesystem::exists(two));
}

// A failure is reported through both results, an empty name and the flag. No partial file may
// stay, since a later load would find it under the cache's name.
TEST_F(WavCacheTest, AnUndecodableSourceFailsAndLeavesNoFile)
{
    const std::string source = folder.file("broken.ogg");
    ASSERT_TRUE(korvane::testing::writeBytes(source, std::vector<uint8_t>(500, 1)));
    bool failed = false;
    EXPECT_EQ(prepareWavCache(source, failed), "");
    EXPECT_TRUE(failed);
    EXPECT_FALSE(std::filesystem::exists(wavCacheFileName(source)));
    EXPECT_EQ(prepareWavCache(folder.file("missing.ogg"), failed), "");
    EXPECT_TRUE(failed);
}

// The shared folder holds the other games' folders: a cache written before
// the name is known, or under a refused one, would land beside them.
TEST_F(WavCacheTest, WithoutTheGamesOwnFolderNothingIsWritten)
{
    const std::string source = oneSecondOgg("sounds/tone.ogg");
    // No name at all, one that climbs out of the folder, and one that contains a separator.
    for (const char* name : {"", "../escape", "a/b"}) {
        setGameName(name);
        bool failed = true;
        EXPECT_EQ(prepareWavCache(source, failed), "") << name;
        // Not a failure of the sound: the source is good, and there is just no place for a cache.
        EXPECT_FALSE(failed) << name;
        // Only the shared folder itself, empty.
        const std::filesystem::path shared = getSharedDataFolder();
        EXPECT_TRUE(std::filesystem::is_empty(shared)) << name;
        // Where the name with ".." would have ended up, one level above the shared folder.
        EXPECT_FALSE(std::filesystem::exists(dataHome.path() / "Vantu" / "escape")) << name;
    }
    // The same source works as soon as the name is valid, so the refusals before it are not
    // remembered.
    setGameName("Korvane");
    bool failed = true;
    EXPECT_EQ(prepareWavCache(source, failed).rfind(getSharedDataFolder() + "/Korvane/_temp/tone_", 0), 0u);
    EXPECT_FALSE(failed);
}

TEST_F(WavCacheTest, AnOggClaimingTwoBillionFramesMakesNoCacheFile)
{
    const std::string source = folder.file("forged.ogg");
    // The file really holds one second of sound; the forged length changes just what it claims.
    ASSERT_TRUE(korvane::testing::writeOgg(source, korvane::testing::noiseWave(22050, 1, 9000), 1, 22050));
    auto bytes = readBytes(source);
    ASSERT_TRUE(korvane::testing::forgeOggLength(bytes, 2000000000));
    ASSERT_TRUE(korvane::testing::writeBytes(source, bytes));
    bool failed = false;
    ::testing::internal::CaptureStderr();
    // The claim alone is enough to refuse it. 2,000,000,000 mono frames of 2 bytes would need 4
    // GB.
    EXPECT_EQ(prepareWavCache(source, failed), "");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(std::filesystem::exists(wavCacheFileName(source)));
    EXPECT_NE(said.find("sound " + source + ": it claims 2000000000 frames"), std::string::npos) << said;
}

// The mixer reads a cache file whole: one that its header, or the sound it
// stands for, cannot account for is dropped before that and made again.
TEST_F(WavCacheTest, ACacheFileThatItsHeaderOrItsSoundCannotBeIsMadeAgain)
{
    const std::string source = oneSecondOgg("tone.ogg");
    bool failed = false;
    const std::string cache = prepareWavCache(source, failed);
    ASSERT_FALSE(cache.empty());
    const auto good = readBytes(cache);
    // Writes a new data size into a good header, low byte first, and the matching RIFF size 58
    // higher. For 352800 the RIFF field becomes 352858, so the two fields agree and just the size
    // itself is wrong.
    auto withData = [&](uint32_t dataSize) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i) {
            bytes[4 + i] = static_cast<uint8_t>((58 + dataSize) >> (8 * i));
            bytes[62 + i] = static_cast<uint8_t>(dataSize >> (8 * i));
        }
        return bytes;
    };
    auto noAlignment = good;
    // The low byte of the block alignment, which is 4 for 16-bit stereo, so clearing it makes the
    // field 0.
    noAlignment[32] = 0; // the sizes were checked against it: a division by zero
    const uint32_t huge = 0xF0000000u; // some 4 GB
    // A size of 0 leaves the file as long as the bytes written.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uintmax_t size; // the file grown to it, sparse
    };
    // The cases differ in what gives them away: file against header, header against sound, or the
    // layout itself. In the second one header and file agree, and comparing with the source is
    // what exposes it.
    const Case cases[] = {
        {"grown to 4 GB behind its header", good, uintmax_t{1} << 32},
        {"a header and a file of 4 GB", withData(huge), 66 + uintmax_t{huge}},
        {"a header claiming more than the file", withData(2 * 176400), good.size()},
        {"a header of another layout", korvane::testing::wavBytes(korvane::testing::sineWave(44100, 2, 44100, 440, 9000), 2, 44100),
         0},
        {"bytes of no sound", std::vector<uint8_t>(500, 7), 0},
        {"a block alignment of 0", noAlignment, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(korvane::testing::writeBytes(cache, c.bytes));
        if (c.size)
            std::filesystem::resize_file(cache, c.size);
        ::testing::internal::CaptureStderr();
        // The caller notices nothing of the repair: same name, no failure. The message on stderr
        // is the one trace of it.
        EXPECT_EQ(prepareWavCache(source, failed), cache);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(failed);
        EXPECT_EQ(std::filesystem::file_size(cache), good.size());
        // Equal byte for byte, the stored source time included, because the source has not changed
        // in between.
        EXPECT_EQ(readBytes(cache), good);
        EXPECT_NE(said.find("sound " + cache + ": does not fit its header or its sound"), std::string::npos) << said;
    }

    // Without its source a file of 4 GB is still more than any sound: dropped,
    // and the sound is loaded from where its description names it.
    std::filesystem::remove(source);
    ASSERT_TRUE(korvane::testing::writeBytes(cache, withData(huge)));
    std::filesystem::resize_file(cache, 66 + uintmax_t{huge});
    ::testing::internal::CaptureStderr();
    // There is nothing to make it again from, so dropping the file ends in a failure. A good cache
    // without its source is still used.
    EXPECT_EQ(prepareWavCache(source, failed), "");
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(std::filesystem::exists(cache));
}

// The test is for the ending ".ogg" with its dot, so a file named just "ogg" does not count.
TEST_F(WavCacheTest, OnlyOggExtensionsInAnyCase)
{
    EXPECT_TRUE(isOggFileName("media/sounds/Click.OGG"));
    EXPECT_TRUE(isOggFileName("click.ogg"));
    EXPECT_FALSE(isOggFileName("click.wav"));
    EXPECT_FALSE(isOggFileName("ogg"));
}

TEST(WavCacheWithoutSound, NothingIsMadeOrMarked)
{
    // Without the fixture the test makes its own data home, and it has to exist before
    // setGameName() is called.
    const TemporaryDataHome dataHome;
    setGameName("Korvane");
    ScratchFolder folder;
    platform::NullSoundOutput output;
    output.setAvailable(false);
    platform::setSoundOutputOverride(&output);
    SoundManager::create(44100, 32);
    const std::string source = folder.file("tone.ogg");
    // A valid source, so the empty result below comes from the missing output and not from
    // decoding.
    ASSERT_TRUE(korvane::testing::writeOgg(source, korvane::testing::sineWave(100, 1, 22050, 440, 9000), 1, 22050));
    bool failed = true;
    EXPECT_EQ(prepareWavCache(source, failed), "");
    // The flag is cleared: a sound that was not tried is not marked as broken.
    EXPECT_FALSE(failed);
    EXPECT_FALSE(std::filesystem::exists(wavCacheFileName(source)));
    SoundManager::destroy();
    platform::setSoundOutputOverride(nullptr);
    ConstantRegistry::destroy();
    ConstantRegistry::resetGameNameForTesting();
}
