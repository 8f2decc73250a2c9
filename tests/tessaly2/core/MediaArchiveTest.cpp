/*
 * Builds small zip archives and plain files in a scratch folder and checks what MediaArchive reads
 * from them. Most tests write media.dat, call create, which looks for it in the current folder and
 * settles the default storage mode, and then call the static readFile, which gives 0 for success
 * and 1 for failure. The archive instance, the default mode and the current folder are shared by
 * the whole process, so the fixture resets them around each test. Lookups are also compared with
 * minizip's own scan of the same archive.
 */
#include "core/Files.h"
#include "core/MediaArchive.h"
#include "core/Scrambler.h"
#include "ArchiveFixtures.h"
#include "FileBytes.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <tuple>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using namespace tessaly2;
namespace fs = std::filesystem;

namespace {

using korvane::testing::readBytes;
using korvane::testing::writeBytes;

using Member = korvane::testing::ArchiveMember;
using korvane::testing::writeArchive;

// The descrambling routine does the scrambling as well, so the round-trip tests hold only while
// applying it twice gives back the original bytes.
std::string scrambled(std::string text)
{
    descrambleBuffer(text.data(), text.size());
    return text;
}

// Overwrites four bytes in place, lowest first, the byte order of zip headers: 0x7FFFFFF0 becomes
// F0 FF FF 7F. The range at to at + 3 must already exist.
void putWord(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// What minizip's own case-blind walk of the member table finds for a lookup
// (as the archive looked members up before it kept an index): the member's
// name and checksum, or nothing.
std::optional<std::pair<std::string, uint32_t>> scannedMember(const fs::path& archive, const std::string& query)
{
    const std::string name = normalizePath(query);
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip)
        return std::nullopt;
    std::optional<std::pair<std::string, uint32_t>> found;
    unz_file_info info;
    char stored[256] = {};
    // The 2 asks minizip to ignore case. Names over 255 characters are turned away first, which
    // also leaves room for the terminator in the 256-byte buffer.
    if (!name.empty() && name.size() <= 255 && unzLocateFile(zip, name.c_str(), 2) == UNZ_OK &&
        unzGetCurrentFileInfo(zip, &info, stored, sizeof stored, nullptr, 0, nullptr, 0) == UNZ_OK)
        found.emplace(stored, static_cast<uint32_t>(info.crc));
    unzClose(zip);
    return found;
}

// The order of calls matters: locateFile makes the member current and getFileInfo then describes
// the current member. The result has the same shape as scannedMember's, so the two compare
// directly, and two misses count as equal.
std::optional<std::pair<std::string, uint32_t>> indexedMember(MediaArchive& archive, const std::string& query)
{
    if (!archive.locateFile(query))
        return std::nullopt;
    const ArchiveFileInfo info = archive.getFileInfo();
    return std::make_pair(info.name, info.crc32);
}

const std::string kBoard = "<board squares=\"73\"/>";
const std::string kSecret = "<players><player name=\"Ana\"/></players>";

// Runs each test in a folder of its own, which becomes the current folder,
// so that "media.dat" is found the way start-up finds it.
class ArchiveFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        fs::current_path(m_folder.path());
        // Drops an instance left by an earlier test, which would still refer to another folder's
        // archive.
        MediaArchive::destroy();
    }

    void TearDown() override
    {
        MediaArchive::destroy();
        // create and the tests change this process-wide setting, so it goes back to plain files
        // for whichever test runs next. The previous folder is restored while m_folder still
        // exists.
        setDefaultStorageMode(kStorageFile);
        fs::current_path(m_previous);
    }

    void makeMediaArchive()
    {
        // The scrambled member is stored with the suffix .! that its readers leave out of the
        // name. The flag on the last member keeps its bytes unpacked, so a test can find the run
        // of 64 D's in the archive and alter it.
        writeArchive(m_folder / "media.dat",
                     {{"media/properties/board.xml", kBoard},
                      {"media/empty.txt", ""},
                      {"media/secret.xml.!", scrambled(kSecret)},
                      {"media/damaged.bin", std::string(64, 'D'), true}});
        MediaArchive::create("", kStorageFile);
    }

    korvane::testing::ScratchFolder m_folder{"archive"};
    fs::path m_previous;
};

} // namespace

TEST_F(ArchiveFolderTest, MembersAreFoundByNameWhateverTheCaseAndSeparators)
{
    makeMediaArchive();
    EXPECT_EQ(getDefaultStorageMode(), kStorageArchive);
    for (const char* name : {"Media\\Properties\\Board.xml", "MEDIA/PROPERTIES/BOARD.XML", "media//properties/board.xml"}) {
        DataBuffer buffer;
        ASSERT_EQ(MediaArchive::readFile(name, buffer), 0) << name;
        EXPECT_EQ(buffer.view(), kBoard);
        EXPECT_EQ(buffer.data()[buffer.size()], 0); // parseable in place
    }
    DataBuffer missing;
    missing.assign("old", 3);
    // A miss returns 1 and leaves the buffer's old contents alone, unlike a damaged member, which
    // empties it.
    EXPECT_EQ(MediaArchive::readFile("media/none.xml", missing), 1);
    EXPECT_EQ(missing.view(), "old");
    EXPECT_EQ(MediaArchive::readFile(std::string(300, 'a'), missing), 1);
}

TEST_F(ArchiveFolderTest, LookupsFindTheMemberTheFullScanFound)
{
    const std::string longest = "media/" + std::string(249, 'l'); // 255 characters
    // The order of the members is part of the test: where names are equal, or differ only in case,
    // the earlier entry must win.
    writeArchive(m_folder / "media.dat", {{"media/twice.txt", "first"},
                                          {"media/Mixed/Case.TXT", "mixed"},
                                          {"media/twice.txt", "second"},
                                          {"media/mixed/case.txt", "lower"},
                                          {"media/caf\xc3\xa9.txt", "accented"},
                                          {longest, "longest"},
                                          {longest + "x", "too long"},
                                          {"/media/rooted.txt", "rooted"}});
    MediaArchive::create("", kStorageFile);
    MediaArchive& archive = *MediaArchive::instance();
    const struct {
        std::string query;
        const char* content; // what readFile gives, or null for a miss
    } cases[] = {
        {"media/twice.txt", "first"},          // of two members of one name, the first
        {"MEDIA\\TWICE.TXT", "first"},
        {"media/mixed/case.txt", "mixed"},     // names that differ in case only: the first
        {"media/MIXED/CASE.txt", "mixed"},
        {"media/caf\xc3\xa9.txt", "accented"},
        {"MEDIA/CAF\xc3\xa9.TXT", "accented"}, // ASCII letters fold, other bytes stay as they are
        {"media/caf\xc3\x89.txt", nullptr},
        {longest, "longest"},
        {"MEDIA/" + std::string(249, 'L'), "longest"},
        {longest + "x", nullptr},            // past 255 characters nothing is found
        {"/media/rooted.txt", "rooted"},
        {"media/rooted.txt", nullptr},
        {"media/none.txt", nullptr},
        {"media/twice.tx", nullptr},
        {"media/twice.txt ", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Two checks for each query: the index must agree with the scan, and readFile must give
        // the content written in the table, so an error shared by index and scan would still show.
        EXPECT_EQ(indexedMember(archive, c.query), scannedMember(m_folder / "media.dat", c.query)) << c.query;
        DataBuffer buffer;
        const int32_t result = MediaArchive::readFile(c.query, buffer);
        EXPECT_EQ(result, c.content ? 0 : 1) << c.query;
        if (c.content) {
            EXPECT_EQ(buffer.view(), c.content) << c.query;
        }
    }
    // A miss leaves the current member as it was.
    ASSERT_TRUE(archive.locateFile("media/mixed/case.txt"));
    EXPECT_FALSE(archive.locateFile("media/none.txt"));
    // The name comes back as stored in the archive, not in the spelling that was asked for.
    EXPECT_EQ(archive.getFileInfo().name, "media/Mixed/Case.TXT");
}

// Every member of the game's own archive, asked for as the media asks (its
// name) and in other spellings, is the member the full scan found.
TEST(MediaArchive, EveryMemberOfTheGameArchiveIsFoundAsTheFullScanFoundIt)
{
    const fs::path path = KORVANE_MEDIA_ARCHIVE;
    MediaArchive archive(path.string());
    unzFile zip = unzOpen64(path.c_str());
    ASSERT_NE(zip, nullptr);
    std::vector<std::string> names;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info info;
        char name[256] = {};
        ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        names.push_back(name);
    }
    unzClose(zip);
    // Without a minimum, an archive that listed no members would pass the loop below unchecked.
    ASSERT_GT(names.size(), 200u);
    for (const std::string& name : names) {
        std::string upper = name, backslashed = name;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes above 127 can be where char is signed.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : backslashed)
            c = c == '/' ? '\\' : c;
        for (const std::string& query : {name, upper, backslashed, name + ".missing"})
            ASSERT_EQ(indexedMember(archive, query), scannedMember(path, query)) << query;
        // The comparison above also passes when both lookups find nothing, so the plain name must
        // be found as well.
        ASSERT_TRUE(indexedMember(archive, name)) << name;
    }
}

TEST_F(ArchiveFolderTest, ScrambledFilesAndMembersReadBackInTheClear)
{
    makeMediaArchive();
    // On disk the file is profile.plrs.!, but it is asked for as profile.plrs: the scrambled
    // storage modes have to supply the suffix.
    writeBytes(m_folder / "profile.plrs.!", scrambled(kSecret));
    DataBuffer member, file;
    ASSERT_EQ(MediaArchive::readFile("media/secret.xml", member, kStorageScrambledArchive), 0);
    EXPECT_EQ(member.view(), kSecret);
    ASSERT_EQ(MediaArchive::readFile("profile.plrs", file, kStorageScrambledFile), 0);
    EXPECT_EQ(file.view(), kSecret);
}

TEST_F(ArchiveFolderTest, EmptyMemberIsReadButEmptyFileIsNot)
{
    makeMediaArchive();
    DataBuffer member;
    ASSERT_EQ(MediaArchive::readFile("media/empty.txt", member), 0);
    EXPECT_EQ(member.size(), 0);
    // An empty member still gets a real buffer holding just the terminator, so a parser can be
    // handed the pointer. An empty plain file counts as a failure instead and leaves the buffer
    // untouched.
    ASSERT_NE(member.data(), nullptr);
    EXPECT_EQ(member.data()[0], 0);

    writeBytes(m_folder / "empty.txt", "");
    DataBuffer file;
    file.assign("kept", 4);
    EXPECT_EQ(MediaArchive::readFile("empty.txt", file, kStorageFile), 1);
    EXPECT_EQ(file.view(), "kept");
}

TEST_F(ArchiveFolderTest, WithoutMediaDatDefaultRequestsReadPlainFiles)
{
    MediaArchive::create("", kStorageFile);
    EXPECT_EQ(getDefaultStorageMode(), kStorageFile);
    fs::create_directories(m_folder / "media");
    writeBytes(m_folder / "media" / "board.xml", kBoard);
    DataBuffer buffer;
    ASSERT_EQ(MediaArchive::readFile("media\\board.xml", buffer), 0);
    EXPECT_EQ(buffer.view(), kBoard);
    DataBuffer zip;
    EXPECT_EQ(MediaArchive::readFile("media/board.xml", zip, kStorageArchive), 1);
    EXPECT_EQ(zip.data(), nullptr);

    MediaArchive::destroy();
    // With no instance at all, an archive request is still an ordinary failure.
    EXPECT_EQ(MediaArchive::readFile("media/board.xml", zip, kStorageArchive), 1);
    EXPECT_EQ(MediaArchive::create("", kStorageDefault)->getPath(), "");
    // kStorageDefault cannot stand for itself as the default, so with no media.dat in the folder
    // it resolves to the scrambled archive mode.
    EXPECT_EQ(getDefaultStorageMode(), kStorageScrambledArchive);
}

TEST_F(ArchiveFolderTest, DamagedMemberIsAFailureWithAnEmptyBuffer)
{
    makeMediaArchive();
    // The instance is dropped before its archive is rewritten and created again afterwards, so
    // nothing read from the old file carries over.
    MediaArchive::destroy();
    std::string bytes = readBytes(m_folder / "media.dat");
    const size_t at = bytes.find(std::string(64, 'D'));
    ASSERT_NE(at, std::string::npos);
    // One changed byte keeps every size and offset valid, so only the member's checksum can give
    // the damage away.
    bytes[at + 10] = 'X';
    writeBytes(m_folder / "media.dat", bytes);
    MediaArchive::create("", kStorageFile);

    DataBuffer buffer;
    buffer.assign("old", 3);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MediaArchive::readFile("media/damaged.bin", buffer), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("member media/damaged.bin is damaged"), std::string::npos) << said;
    EXPECT_EQ(buffer.size(), 0);
    EXPECT_EQ(buffer.data(), nullptr);
    // The archive reopens for the next lookup.
    DataBuffer board;
    EXPECT_EQ(MediaArchive::readFile("media/properties/board.xml", board), 0);
    EXPECT_EQ(board.view(), kBoard);
}

TEST_F(ArchiveFolderTest, ImplausibleMemberSizeIsRefused)
{
    writeArchive(m_folder / "media.dat", {{"media/big.bin", std::string(64, 'B'), true}});
    std::string bytes = readBytes(m_folder / "media.dat");
    // Claim 2 GB in both the local header (+22) and the directory entry (+24).
    const size_t local = bytes.find("PK\x03\x04");
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    putWord(bytes, local + 22, 0x7FFFFFF0u);
    putWord(bytes, central + 24, 0x7FFFFFF0u);
    writeBytes(m_folder / "media.dat", bytes);
    MediaArchive::create("", kStorageFile);

    DataBuffer buffer;
    EXPECT_EQ(MediaArchive::readFile("media/big.bin", buffer), 1);
    EXPECT_EQ(buffer.data(), nullptr);
}

TEST(MediaArchive, MemberSizesAreBelievedOnlyWithinThePackingRatioAndTheCap)
{
    const auto member = [](uint32_t method, uint32_t packed, uint32_t size) {
        ArchiveFileInfo info;
        info.compressionMethod = method;
        info.compressedSize = packed;
        info.uncompressedSize = size;
        return info;
    };
    // Method 0 is stored and 8 is deflate. The cap is 64 MB: 64u << 20 passes and one byte more
    // does not. The 1,500,000,000-byte claim is a thousand times its packed size, a ratio deflate
    // can really reach, and still fails. 20 bytes giving 4000, or 200 to one, must stay
    // acceptable, and so must a size of 0.
    const struct {
        const char* what;
        ArchiveFileInfo info;
        bool plausible;
    } cases[] = {
        {"stored", member(0, 350000, 350000), true},
        {"stored, size edited", member(0, 64, 0x7FFFFFF0u), false},
        {"stored, both sizes edited", member(0, 0x7FFFFFF0u, 0x7FFFFFF0u), false},
        {"packed ten to one", member(8, 100000, 1000000), true},
        {"a tiny member", member(8, 20, 4000), true},
        {"2 MB packed claiming 2 GB", member(8, 2u << 20, 0x7FFFFFF0u), false},
        {"a deflate bomb's honest claim", member(8, 1500000, 1500000000u), false},
        {"at the cap", member(8, 1u << 20, 64u << 20), true},
        {"past the cap", member(8, 1u << 20, (64u << 20) + 1), false},
        {"empty", member(8, 2, 0), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaArchive::isPlausibleMember(c.info), c.plausible) << c.what;
}

TEST_F(ArchiveFolderTest, ABombMemberIsRefusedAndSaidSo)
{
    // 16 MB of zeros pack a thousand to one: read whole, it would be
    // allocated and inflated.
    zipFile zip = zipOpen((m_folder / "media.dat").c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zip, "media/bomb.bin", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9),
              ZIP_OK);
    // Sixteen blocks of 1 MB make 16,777,216 bytes, well under the 64 MB that the size test
    // accepts, so it is the packing ratio that has to get this member refused.
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(zipWriteInFileInZip(zip, zeros.data(), static_cast<unsigned>(zeros.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    MediaArchive::create("", kStorageFile);

    DataBuffer buffer;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MediaArchive::readFile("media/bomb.bin", buffer), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_NE(said.find("media/bomb.bin claims 16777216 bytes"), std::string::npos) << said;
}

// A pipe in place of a file would block the read until a writer came.
TEST_F(ArchiveFolderTest, APipeInPlaceOfAFileOrTheArchiveIsAMissingFile)
{
    ASSERT_EQ(mkfifo("media.dat", 0600), 0);
    ASSERT_EQ(mkfifo("board.xml", 0600), 0);
    // Runs on a thread of its own so that the test can stop waiting if a read blocks.
    auto reads = std::async(std::launch::async, [] {
        ::testing::internal::CaptureStderr();
        MediaArchive::create("", kStorageFile);
        DataBuffer buffer;
        const int32_t plain = MediaArchive::readFile("board.xml", buffer);
        // Named as the archive, the pipe is not opened either.
        MediaArchive::instance()->setPath("media.dat");
        const int32_t member = MediaArchive::readFile("board.xml", buffer, kStorageArchive);
        const std::string said = ::testing::internal::GetCapturedStderr();
        return std::make_tuple(plain, member, said);
    });
    // The future from std::async waits for its task when destroyed, so returning with a reader
    // still stuck would hang. Opening the write end releases a reader blocked in open, and closing
    // it gives that reader end of file. If nobody is reading, the non-blocking open fails at once.
    if (reads.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Let the stuck open go, so that the test fails instead of hanging.
        for (const char* pipe : {"media.dat", "board.xml"})
            ::close(::open(pipe, O_WRONLY | O_NONBLOCK));
        FAIL() << "a read waited on a pipe";
    }
    const auto [plain, member, said] = reads.get();
    EXPECT_EQ(getDefaultStorageMode(), kStorageFile); // no archive was found
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(member, 1);
    EXPECT_NE(said.find("no media.dat"), std::string::npos) << said;
    EXPECT_NE(said.find("media archive media.dat: missing, or not a regular file"), std::string::npos) << said;
}

TEST_F(ArchiveFolderTest, AMissingOrDamagedArchiveIsSaidOnStandardError)
{
    writeArchive(m_folder / "good.zip", {{"media/a.txt", std::string(5000, 'a')}});
    const std::string good = readBytes(m_folder / "good.zip");
    // Half of the file lacks the zip directory, which stands at the end. All three cases must be
    // reported as damaged, not as missing, even the file of zero length.
    const struct {
        const char* what;
        std::string bytes;
        const char* said;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "media archive media.dat: damaged"},
        {"random", std::string(4000, '\x5a'), "media archive media.dat: damaged"},
        {"empty", std::string(), "media archive media.dat: damaged"},
    };
    for (const auto& c : cases) {
        writeBytes(m_folder / "media.dat", c.bytes);
        ::testing::internal::CaptureStderr();
        MediaArchive::create("", kStorageFile);
        DataBuffer buffer;
        EXPECT_EQ(MediaArchive::readFile("media/a.txt", buffer), 1) << c.what;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
        MediaArchive::destroy();
    }

    fs::remove(m_folder / "media.dat");
    ::testing::internal::CaptureStderr();
    // A missing archive is reported by create alone, with no read needed. In the loop above the
    // capture covers both calls, so either may report the damage.
    MediaArchive::create("", kStorageFile);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no media.dat in " + m_folder.path().string()), std::string::npos) << said;
}

TEST_F(ArchiveFolderTest, ConcurrentReadsEachGetTheirOwnMember)
{
    // Letter and length differ for each member, for example 3300 d's in m3.txt, so content from
    // another thread's member cannot pass as the right one.
    std::vector<Member> members;
    for (int i = 0; i < 8; ++i)
        members.push_back({"media/m" + std::to_string(i) + ".txt", std::string(3000 + i * 100, char('a' + i))});
    writeArchive(m_folder / "media.dat", members);
    MediaArchive::create("", kStorageFile);

    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed, and the counts are read only
    // after the joins.
    std::vector<int> failures(members.size(), 0);
    for (size_t t = 0; t < members.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                DataBuffer buffer;
                if (MediaArchive::readFile(members[t].name, buffer) != 0 || buffer.view() != members[t].content)
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(members.size(), 0));
}
