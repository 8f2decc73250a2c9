/*
 * Checks how XML documents become trees of nodes, values and vectors, and how such trees are saved
 * and read back as plain files, scrambled files and archive members. A test works in a scratch
 * folder that is made the current one, loads mostly through loaded() and compares whole trees with
 * sameTree(). The archive, the default storage mode, the registry and the write fault are shared
 * by the whole process, so TearDown() puts them back. Refused input must leave the tree empty, and
 * a failed save must leave the earlier file as it was.
 */
#include "core/ConstantRegistry.h"
#include "core/DataFile.h"
#include "core/ObjectFactory.h"
#include "core/Scrambler.h"
#include "platform/FileSystem.h"
#include "ArchiveFixtures.h"
#include "FileBytes.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using namespace tessaly2;
namespace fs = std::filesystem;

namespace {

using korvane::testing::readBytes;
using korvane::testing::writeArchive;
using korvane::testing::writeBytes;

// Scrambles with the descrambling function, which works because the transformation undoes itself:
// a second pass gives back the clear bytes. The argument is a copy, so the caller's text stays
// unchanged.
std::string scrambled(std::string bytes)
{
    descrambleBuffer(bytes.data(), bytes.size());
    return bytes;
}

// Two trees are equal when every entry has the same kind, names and text,
// nodes hold the same ids and vectors the same entries in order.
::testing::AssertionResult sameTree(const Abstract& a, const Abstract& b, const std::string& where = "root")
{
    // Only a is asked for its kind further down, so this comparison is what makes the casts of b
    // valid.
    if (a.getKind() != b.getKind() || a.getTypeName() != b.getTypeName() || a.getId() != b.getId())
        return ::testing::AssertionFailure() << where << ": entries differ";
    if (a.isValue() && static_cast<const Value&>(a).getText() != static_cast<const Value&>(b).getText())
        return ::testing::AssertionFailure() << where << ": texts differ";
    if (a.isNode()) {
        const auto& left = static_cast<const Node&>(a).childrenById();
        const auto& right = static_cast<const Node&>(b).childrenById();
        if (left.size() != right.size())
            return ::testing::AssertionFailure() << where << ": child counts differ";
        // With equal sizes, finding each left id on the right proves that the id sets are equal;
        // no walk in the other direction is needed.
        for (const auto& [id, child] : left) {
            auto other = right.find(id);
            if (other == right.end())
                return ::testing::AssertionFailure() << where << ": " << id << " missing";
            // The path grows with the descent, so a difference in the second frame of kBoard is
            // reported as root/s1/frames[1].
            if (auto result = sameTree(*child, *other->second, where + "/" + id); !result)
                return result;
        }
    }
    // A node has an ordered list besides its id map. Attributes are in the map only and the order
    // is in the list only, so both have to be compared.
    if (a.isVector() || a.isNode()) {
        const Vector& left = static_cast<const Vector&>(a);
        const Vector& right = static_cast<const Vector&>(b);
        if (left.count() != right.count())
            return ::testing::AssertionFailure() << where << ": list lengths differ";
        for (int32_t i = 0; i < left.count(); ++i) {
            if (auto result = sameTree(*left.get(i), *right.get(i), where + "[" + std::to_string(i) + "]"); !result)
                return result;
        }
    }
    return ::testing::AssertionSuccess();
}

// The single byte e9 is not valid UTF-8. ElementsMapToEntries expects it back as U+00E9, so a
// document without a declaration is read with one byte per character.
const std::string kBoard = "<root>\n"
                           "  <Integer id=\"SQUARES\" value=\"73\"/>\n"
                           "  <Sprite id=\"s1\" x=\"10\" label=\"caf\xe9\">\n"
                           "    <Integer id=\"y\">  20  </Integer>\n"
                           "    <Vector id=\"frames\"><String value=\"a\"/><String value=\"b\"/></Vector>\n"
                           "  </Sprite>\n"
                           "</root>\n";

// Each test runs in a folder of its own, which becomes the current folder,
// so that "media.dat" is found the way start-up finds it.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        fs::current_path(m_folder.path());
        // Without an archive, loads in the default mode read plain files until a test creates one.
        MediaArchive::destroy();
        registerEngineClasses();
        ConstantRegistry::create();
    }

    void TearDown() override
    {
        // A test that stops at a failed ASSERT may leave a fault set, which would make the saves
        // of later tests fail.
        platform::setWriteFaultForTests(platform::WriteStep::None);
        ConstantRegistry::destroy();
        ObjectFactory::destroy();
        MediaArchive::destroy();
        // Creating an archive changes the default mode, so it is set back for the tests that
        // follow.
        setDefaultStorageMode(kStorageFile);
        // The fixture's members are destroyed after TearDown(), so the process has left the
        // scratch folder before m_folder goes.
        fs::current_path(m_previous);
    }

    Ref<DataFile> loaded(const std::string& name, StorageMode mode = kStorageDefault)
    {
        Ref<DataFile> file = new DataFile();
        file->setStorageMode(mode);
        // ASSERT_TRUE can't be used in a function that returns a value. After a failed load the
        // test therefore goes on with the DataFile as it is.
        EXPECT_TRUE(file->loadFile(name)) << name;
        return file;
    }

    korvane::testing::ScratchFolder m_folder{"datafile"};
    fs::path m_previous;
};

} // namespace

TEST_F(DataFileTest, ElementsMapToEntries)
{
    writeBytes("board.xml", kBoard);
    Ref<DataFile> file = loaded("board.xml");
    EXPECT_EQ(file->getTypeName(), "root");
    EXPECT_EQ(file->getValue("SQUARES")->toInt(), 73);

    Node& sprite = asNode(file->getChild("s1"));
    // Stops here if the shared dummy came back, since the checks below would then examine the
    // wrong object.
    ASSERT_NE(&sprite, &DUMMY_NODE);
    EXPECT_EQ(sprite.getTypeName(), "Sprite");
    EXPECT_EQ(sprite.getValue("x")->toInt(), 10);
    // An attribute has an empty type name, while a child element keeps its tag as the type.
    EXPECT_EQ(sprite.getValue("x")->getTypeName(), "");
    EXPECT_EQ(sprite.getValue("label")->getText(), L"caf\u00e9");
    // Attributes are in the id map only; typed children in document order.
    ASSERT_EQ(sprite.count(), 2);
    EXPECT_EQ(sprite.get(0)->getId(), "y");
    EXPECT_EQ(sprite.getValue("y")->getText(), L"20"); // white space condensed
    const Abstract* frames = sprite.getChild("frames");
    ASSERT_TRUE(frames && frames->isVector());
    EXPECT_EQ(static_cast<const Vector*>(frames)->count(), 2);
}

TEST_F(DataFileTest, TextChildrenAndUnnamedEntries)
{
    writeBytes("texts.xml", "<texts>"
                            "<String id=\"S\" value=\"attribute\">child</String>"
                            "<Label id=\"L\" value=\"attribute\">shown<!-- c --></Label>"
                            "<Integer value=\"1\"/><Integer value=\"2\"/>"
                            "</texts>");
    Ref<DataFile> file = loaded("texts.xml");
    // Text inside an element wins over its value attribute. For the Label, which becomes a node,
    // the text takes the place of the "value" child, and the comment adds nothing to it.
    EXPECT_EQ(file->getValue("S")->toString(), "child");
    Node& label = asNode(file->getChild("L"));
    EXPECT_EQ(label.getValue("value")->getText(), L"shown");
    EXPECT_EQ(label.getValue("value")->getTypeName(), "Text");
    // Two unnamed entries at the top: only the second remains.
    EXPECT_EQ(file->getValue("")->toInt(), 2);
    // S, L and one unnamed Integer: the second unnamed entry replaced the first in the list too,
    // not only in the id map.
    EXPECT_EQ(file->count(), 3);
}

TEST_F(DataFileTest, ALaterFileOverridesAnEarlierOneById)
{
    writeBytes("first.xml", "<root><Integer id=\"A\" value=\"1\"/><Integer id=\"B\" value=\"5\"/></root>");
    writeBytes("second.xml", "<root><Integer id=\"A\" value=\"2\"/></root>");
    Ref<DataFile> file = new DataFile("first.xml");
    // A missing file in the middle of the list doesn't stop load(); the files after it are still
    // read.
    file->fileList().push_back("missing.xml");
    file->fileList().push_back("second.xml");
    file->load();
    EXPECT_EQ(file->getValue("A")->toInt(), 2);
    ASSERT_EQ(file->count(), 2);
    // The order is now B, A. The overriding entry doesn't take over the old position but goes to
    // the end of the list.
    EXPECT_EQ(file->get(1)->getId(), "A");
}

TEST_F(DataFileTest, MissingOrBrokenFilesAddNothing)
{
    // The Integer is well formed and only the end tag of the root is missing, so this shows that
    // nothing is kept from the part before the error.
    writeBytes("broken.xml", "<root><Integer id=\"A\" value=\"1\"/>");
    writeBytes("empty.xml", "");
    // A pipe is a missing file, at once: opened as a file, it would block
    // until a writer came.
    ASSERT_EQ(mkfifo("pipe.xml", 0600), 0);
    fs::create_directory("folder.xml");
    Ref<DataFile> file = new DataFile();
    for (const char* name : {"missing.xml", "broken.xml", "empty.xml", "pipe.xml", "folder.xml"}) {
        EXPECT_FALSE(file->loadFile(name)) << name;
        EXPECT_FALSE(file->canLoad(name)) << name;
    }
    // The same object went through all five attempts, so an entry left behind by any of them would
    // show up here.
    EXPECT_EQ(file->childrenById().size(), 0u);
    writeBytes("good.xml", "<root/>");
    EXPECT_TRUE(file->canLoad("good.xml"));
}

// `levels` elements, each opened by `open` and closed by "</Node>", the
// innermost holding an Integer.
std::string nested(int32_t levels, const std::string& open)
{
    // Each level ends with one "</Node>", so the document is well formed only if `open` opens
    // exactly one Node element.
    std::string text;
    for (int32_t i = 0; i < levels; ++i)
        text += open;
    text += "<Integer id=\"deepest\" value=\"7\"/>";
    for (int32_t i = 0; i < levels; ++i)
        text += "</Node>";
    return text;
}

TEST_F(DataFileTest, DocumentsNestedBeyondTheLimitAreRefusedBeforeTheyAreParsed)
{
    // At the limit the document reads whole, down to the innermost entry.
    writeBytes("limit.xml", nested(DataFile::kMaxNesting, "<Node id=\"n\">"));
    Ref<DataFile> limit = loaded("limit.xml");
    const Abstract* entry = limit.get();
    // Starts at 1 because the loaded file is itself the outermost element. With a limit of 3, two
    // steps down would reach the innermost Node. The empty Integer inside it does not count
    // towards the limit.
    for (int32_t level = 1; level < DataFile::kMaxNesting; ++level)
        entry = static_cast<const Node*>(entry)->getChild("n");
    EXPECT_EQ(static_cast<const Node*>(entry)->getValue("deepest")->toInt(), 7);

    // Deeper, however the end tags that never close anything are hidden:
    // in attribute values, comments, character data, a reference's reach, a
    // declaration's version, or nowhere at all.
    const struct {
        // In these cases the false end tags are meant to outweigh the real start tag. The quoted
        // case, for example, opens one level and shows two end tags, so a counter that believed
        // them would sink instead of rising and would let 5000 levels through.
        const char* what;
        int32_t levels;
        std::string open;
    } refused[] = {
        {"one past the limit", DataFile::kMaxNesting + 1, "<Node>"},
        {"100 000 levels", 100000, "<Node>"},
        {"quoted", 5000, "<Node v=\"</Node></Node>\" w='/>'>"},
        {"comment", 5000, "<Node><!-- </Node></Node> -->"},
        {"character data", 5000, "<Node><![CDATA[</Node></Node>]]>"},
        {"reference in text", 5000, "<Node>&#</Node></Node>#1;"},
        {"reference in a value", 5000, "<Node v=\"&#\"</Node>#1;\">"},
        {"declaration", 5000, "<Node><?xml version=\"</Node></Node>\"?>"},
    };
    for (const auto& c : refused) {
        writeBytes("deep.xml", nested(c.levels, c.open));
        Ref<DataFile> file = new DataFile();
        // 100 000 levels could exhaust the stack of a parser that recurses for each element, so
        // the refusal has to come before parsing.
        EXPECT_FALSE(file->loadFile("deep.xml")) << c.what;
        EXPECT_FALSE(file->canLoad("deep.xml")) << c.what;
        EXPECT_EQ(file->childrenById().size(), 0u) << c.what;
    }

    // Wide is not deep: many siblings, empty tags, and end-tag look-alikes
    // where they close nothing.
    std::string wide = "<?xml version=\"1.0\"?><root>";
    // The quoted <b> and the commented <c> open nothing. Taken for start tags, they would add two
    // levels for each sibling, 10 000 in the end, and the document would be refused.
    for (int32_t i = 0; i < 5000; ++i)
        wide += "<Node id=\"n" + std::to_string(i) + "\" a=\"<b>\"><!-- <c> --><Integer value=\"1\"/></Node>";
    writeBytes("wide.xml", wide + "</root>");
    EXPECT_EQ(loaded("wide.xml")->childrenById().size(), 5000u);
}

TEST_F(DataFileTest, SetupTakesTheTemplateFirst)
{
    writeBytes("templates.xml", "<root><Node id=\"LOOK\" a=\"template\" b=\"template\"/></root>");
    Ref<DataFile> properties = loaded("templates.xml");
    // The template has to be registered before dialog.xml is loaded, because the setup attribute
    // is resolved during loading.
    ObjectFactory::instance()->createObjects(*properties);

    writeBytes("dialog.xml", "<root><Button id=\"ok\" setup=\"LOOK\" a=\"own\"/>"
                             "<Button id=\"plain\" setup=\"NO_SUCH\" c=\"1\"/></root>");
    Ref<DataFile> file = loaded("dialog.xml");
    Node& ok = asNode(file->getChild("ok"));
    // The element's own attributes are applied over the template, so a is "own" while b, which the
    // button doesn't set, comes from LOOK.
    EXPECT_EQ(ok.getValue("a")->toString(), "own");
    EXPECT_EQ(ok.getValue("b")->toString(), "template");
    EXPECT_EQ(ok.getValue("setup")->toString(), "LOOK");
    Node& plain = asNode(file->getChild("plain"));
    // An unknown template name adds nothing and isn't an error. The id names the node and is not
    // one of its children.
    EXPECT_EQ(plain.childrenById().size(), 2u); // setup and c
}

TEST_F(DataFileTest, PlainFileZipMemberAndScrambledFileGiveTheSameTree)
{
    writeBytes("media/properties/board.xml", kBoard);
    // The scrambled file has the suffix ".!" on disk but is loaded by its name without it; the
    // storage mode decides on the suffix.
    writeBytes("media/properties/secret.xml.!", scrambled(kBoard));
    Ref<DataFile> plain = loaded("media/properties/board.xml", kStorageFile);
    Ref<DataFile> scrambledFile = loaded("media/properties/secret.xml", kStorageScrambledFile);

    writeArchive("media.dat", {{"media/properties/board.xml", kBoard}, {"media/properties/secret.xml.!", scrambled(kBoard)}});
    // media.dat has to be written before this call, which opens it and switches the default mode
    // from files to the archive.
    MediaArchive::create("", kStorageFile);
    ASSERT_EQ(getDefaultStorageMode(), kStorageArchive);
    // The default mode now reads members, found whatever the letter case.
    Ref<DataFile> member = loaded("Media\\Properties\\Board.XML");
    Ref<DataFile> scrambledMember = loaded("media/properties/secret.xml", kStorageScrambledArchive);

    EXPECT_EQ(plain->getValue("SQUARES")->toInt(), 73);
    EXPECT_TRUE(sameTree(*plain, *member));
    EXPECT_TRUE(sameTree(*plain, *scrambledFile));
    EXPECT_TRUE(sameTree(*plain, *scrambledMember));
}

TEST_F(DataFileTest, SavedFilesReadBackEqual)
{
    Ref<DataFile> file = new DataFile();
    Node* player = new Node("player", "Player");
    // The two texts hold characters with a meaning in XML, letters beyond ASCII and a tab.
    // sameTree() compares the texts exactly, so none of them may be lost or changed between
    // writing and reading.
    player->add(new Value("name", std::string("Ana \"<&>\" caf\xe9"), true));
    player->add(new Value("greeting", std::wstring(L"Hall\u00f6\ttab")));
    Vector* answers = new Vector("answers");
    // Unnamed entries of a vector are all kept, unlike unnamed children of a node, where the last
    // one replaces the others.
    answers->add(new Value("", std::string("first")));
    answers->add(new Value("", std::string("second")));
    player->add(answers);
    file->add(player);
    file->add(new Value("score", 1200));
    file->setPath("players.xml");
    ASSERT_TRUE(file->save());

    const std::string bytes = readBytes("players.xml");
    EXPECT_EQ(bytes.rfind("<root>", 0), 0u) << bytes; // no declaration, no byte-order mark
    EXPECT_TRUE(sameTree(*file, *loaded("players.xml")));
}

TEST_F(DataFileTest, ScrambledSaveNeverWritesTheClearText)
{
    Ref<DataFile> file = new DataFile();
    file->add(new Value("secret", std::string("hidden words")));
    file->setPath("profile.xml");
    file->setStorageMode(kStorageScrambledFile);
    ASSERT_TRUE(file->save());
    // The clear text must not appear under the plain name either, not even as a file left over
    // from saving.
    EXPECT_FALSE(fs::exists("profile.xml"));
    const std::string bytes = readBytes("profile.xml.!");
    EXPECT_EQ(bytes.find("hidden"), std::string::npos);
    // Scrambling the saved bytes again gives the clear document.
    EXPECT_EQ(scrambled(bytes).rfind("<root>", 0), 0u);
    // canLoad() follows the storage mode of its object, so it finds the file with the suffix from
    // the plain name.
    EXPECT_TRUE(file->canLoad("profile.xml"));
    EXPECT_TRUE(sameTree(*file, *loaded("profile.xml", kStorageScrambledFile)));
}

TEST_F(DataFileTest, AnInterruptedSaveLeavesTheOldFile)
{
    Ref<DataFile> file = new DataFile();
    file->add(new Value("generation", 1));
    file->setPath("profile.xml");
    file->setStorageMode(kStorageScrambledFile);
    ASSERT_TRUE(file->save());
    const std::string old = readBytes("profile.xml.!");

    // Replaces the entry in memory only. The file has to stay at generation 1 until a save
    // succeeds.
    file->add(new Value("generation", 2));
    // These are the steps of a save in their order: the new content goes to a temporary file, and
    // only the rename touches the target. A failure at any of them must therefore leave the old
    // bytes complete.
    for (platform::WriteStep step : {platform::WriteStep::CreateTemp, platform::WriteStep::Write,
                                     platform::WriteStep::Flush, platform::WriteStep::Close,
                                     platform::WriteStep::Rename}) {
        platform::setWriteFaultForTests(step);
        EXPECT_FALSE(file->save()) << int(step);
        EXPECT_EQ(readBytes("profile.xml.!"), old) << int(step);
    }
    // The fault stays set until it is cleared, so the successful save at the end depends on this
    // line.
    platform::setWriteFaultForTests(platform::WriteStep::None);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(loaded("profile.xml", kStorageScrambledFile)->getValue("generation")->toInt(), 1);

    // The object is still usable after five failed saves and writes the newer generation without
    // being changed again.
    ASSERT_TRUE(file->save());
    EXPECT_EQ(loaded("profile.xml", kStorageScrambledFile)->getValue("generation")->toInt(), 2);
}

TEST_F(DataFileTest, SaveReportsAnUnwritablePath)
{
    Ref<DataFile> file = new DataFile();
    // save() doesn't create missing parent folders; it reports the failure.
    file->setPath("no/such/folder/file.xml");
    EXPECT_FALSE(file->save());
    file->setPath("");
    EXPECT_FALSE(file->save());
}

TEST_F(DataFileTest, FilesParseOnSeveralThreadsAtOnce)
{
    writeBytes("board.xml", kBoard);
    // Loaded before the threads start and only read afterwards, so the threads can share it
    // without a lock.
    Ref<DataFile> reference = loaded("board.xml");
    std::vector<std::thread> threads;
    std::atomic<int> equal{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                Ref<DataFile> file = new DataFile();
                // The threads only count their successes, and the main thread makes the one check.
                // A failed load or a differing tree leaves the count below 4 * 20 = 80.
                if (file->loadFile("board.xml") && sameTree(*reference, *file))
                    ++equal;
            }
        });
    }
    // The threads use local variables by reference, so they have to end before the count is read
    // and the test returns.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(equal.load(), 80);
}
