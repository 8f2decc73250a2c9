/*
 * Covers a library that reads dialog definitions from XML files and builds objects from them by
 * name. Files are read in order: entries inside the "dialogs" node are merged by id, while an
 * element outside it is replaced whole by a later one of the same id. createDialog looks only
 * inside "dialogs" and needs a registered creator for the element's class. The library is a single
 * global object, so the fixture destroys it after each test, and the creators must be registered
 * before anything is built.
 */
#include "FileBytes.h"
#include "ScratchFolder.h"
#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Value.h"
#include "scene/DialogLibrary.h"
#include "scene/DialogPainter.h"
#include "scene/SceneClasses.h"

#include <gtest/gtest.h>

#include <filesystem>

using tessaly2::DialogLibrary;
using tessaly2::Node;
using tessaly2::Object;
using tessaly2::Ref;

namespace {

// What the library builds in these tests: any registered class will do, so
// this one keeps the definition it was built from.
class LibraryProbe : public Object {
    TESSALY2_CLASS_INFO
public:
    explicit LibraryProbe(Node& data) : definition(&data) {}
    // Returns the object uncounted, as a registered creator does here; the caller takes the first
    // reference.
    static Object* create(tessaly2::Abstract& entry) { return new LibraryProbe(tessaly2::asNode(&entry)); }
    std::string label() const { return definition->getValue("label")->toString(); }

    // A counted reference, so the definition outlives a reload of the library that drops it.
    Ref<Node> definition;
};

TESSALY2_DEFINE_CLASS_INFO(LibraryProbe, &Object::kClassInfo);

// Besides the two plain probes, the node holds an element of a class without a creator, a value
// that is no definition, and an object of another kind, each for one way in which building or
// casting can fail.
const char* const kFirstFile = R"(<Definitions>
  <Node id="dialogs">
    <LibraryProbe id="DIALOG_MENU" label="menu, first file"/>
    <LibraryProbe id="DIALOG_HELP" label="help, first file"/>
    <Unregistered id="DIALOG_NO_CREATOR"/>
    <String id="DIALOG_VALUE" value="not a definition"/>
    <DialogPainter id="DIALOG_PAINTER"/>
  </Node>
  <DialogPainter id="FRAME" section="first" centercolor="#FF000000"/>
  <LibraryProbe id="LOOSE" label="outside the dialogs"/>
</Definitions>
)";

// Shares DIALOG_MENU and FRAME with the first file, to show merging inside "dialogs" and
// replacement outside it.
const char* const kSecondFile = R"(<Definitions>
  <Node id="dialogs">
    <LibraryProbe id="DIALOG_MENU" label="menu, second file"/>
    <LibraryProbe id="DIALOG_PAUSE" label="pause, second file"/>
  </Node>
  <DialogPainter id="FRAME" section="second"/>
</Definitions>
)";

class DialogLibraryTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tessaly2::registerSceneClasses();
        tessaly2::ObjectFactory::registerCreator("LibraryProbe", &LibraryProbe::create);
    }
    // Runs even when an ASSERT has ended the test early, so no library is left for the next one.
    ~DialogLibraryTest() override { DialogLibrary::destroy(); }

    std::string write(const std::string& name, const std::string& text)
    {
        korvane::testing::writeBytes(folder / name, text);
        return folder.file(name);
    }

    // The library on both files, the second read last.
    DialogLibrary& bothFiles()
    {
        // create() already loads the first file; load() after addFile() then reads both in the
        // order they were added.
        DialogLibrary* library = DialogLibrary::create(write("first.xml", kFirstFile));
        library->addFile(write("second.xml", kSecondFile));
        library->load();
        return *library;
    }

    std::string labelOf(const std::string& name)
    {
        // Needs a library to exist. A null result covers both a name that builds nothing and an
        // object of another kind.
        Ref<LibraryProbe> probe = DialogLibrary::instance()->createDialogOfKind<LibraryProbe>(name);
        return probe ? probe->label() : "(nothing)";
    }

    korvane::testing::ScratchFolder folder{"dialog-library"};
};

TEST_F(DialogLibraryTest, MergesDialogDefinitionsByIdAcrossFilesAndReplacesOtherElementsWhole)
{
    const DialogLibrary& library = bothFiles();
    ASSERT_EQ(DialogLibrary::instance(), &library);
    EXPECT_EQ(library.getFileNames().size(), 2u);
    // The later file wins for a shared id, while ids found in only one of the files all remain.
    EXPECT_EQ(labelOf("DIALOG_MENU"), "menu, second file");
    EXPECT_EQ(labelOf("DIALOG_HELP"), "help, first file");
    EXPECT_EQ(labelOf("DIALOG_PAUSE"), "pause, second file");

    // Outside "dialogs" the second file's element stands alone: the first's
    // colour is gone with it.
    const Node* frame = library.findDefinition("FRAME");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getValue("section")->toString(), "second");
    EXPECT_FALSE(frame->hasChild("centercolor"));
    EXPECT_TRUE(library.findDefinition("LOOSE"));

    // A new object, counted by no one until the caller takes it.
    Object* made = library.createDialog("DIALOG_HELP");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->refCount(), 0);
    Ref<Object> taken = made;
    // The object is built on the library's own definition node, not on a copy, so both pointers
    // are equal.
    EXPECT_EQ(static_cast<LibraryProbe*>(made)->definition.get(), library.findDialogDefinition("DIALOG_HELP"));
}

TEST_F(DialogLibraryTest, WhatHasNoDefinitionOrNoCreatorBuildsNothing)
{
    const DialogLibrary& library = bothFiles();
    // LOOSE and FRAME do have definitions, but outside "dialogs", where createDialog does not
    // look. The element without a creator is found and still builds nothing.
    for (const char* name : {"DIALOG_UNKNOWN", "", "LOOSE", "FRAME", "DIALOG_NO_CREATOR", "DIALOG_VALUE"}) {
        EXPECT_EQ(library.createDialog(name), nullptr) << name;
        EXPECT_EQ(labelOf(name), "(nothing)") << name;
    }
    EXPECT_EQ(library.findDialogDefinition("DIALOG_VALUE"), nullptr);
    EXPECT_EQ(library.findDefinition("dialogs")->getTypeName(), "Node");
    // Built, but of another kind than asked: let go, not cast.
    Ref<Object> painter = library.createDialog("DIALOG_PAINTER");
    EXPECT_TRUE(tessaly2::kindCast<tessaly2::DialogPainter>(painter.get()));
    EXPECT_EQ(library.createDialogOfKind<LibraryProbe>("DIALOG_PAINTER"), nullptr);

    // No file, a missing file, and a "dialogs" that is no node. Each new
    // library replaces the one before.
    const std::string list = write("list.xml", R"(<D><Vector id="dialogs"><LibraryProbe id="A"/></Vector></D>)");
    for (const std::string& file : {std::string(), folder.file("missing.xml"), list}) {
        const DialogLibrary* other = DialogLibrary::create(file);
        // A missing file keeps its place in the list of names, while an empty name adds none.
        EXPECT_EQ(other->getFileNames().size(), file.empty() ? 0u : 1u) << file;
        EXPECT_EQ(other->createDialog("A"), nullptr) << file;
        EXPECT_EQ(other->findDialogDefinition("A"), nullptr) << file;
    }
}

TEST_F(DialogLibraryTest, LoadingAgainRereadsTheFilesAndEarlierObjectsKeepTheirDefinitions)
{
    DialogLibrary& library = bothFiles();
    Ref<LibraryProbe> before = library.createDialogOfKind<LibraryProbe>("DIALOG_MENU");
    ASSERT_TRUE(before);

    // With the first file gone and the second rewritten, reading again must also drop what neither
    // holds any more: HELP, PAUSE and FRAME. A load that merged into the old definitions would
    // keep them.
    std::filesystem::remove(folder / "first.xml");
    write("second.xml", R"(<Definitions><Node id="dialogs">
      <LibraryProbe id="DIALOG_MENU" label="menu, rewritten"/></Node></Definitions>)");
    library.load();

    EXPECT_EQ(labelOf("DIALOG_MENU"), "menu, rewritten");
    EXPECT_EQ(labelOf("DIALOG_HELP"), "(nothing)");
    EXPECT_EQ(labelOf("DIALOG_PAUSE"), "(nothing)");
    EXPECT_EQ(library.findDefinition("FRAME"), nullptr);
    // The object holds its old definition by reference, so it still shows the text from before the
    // reload.
    EXPECT_EQ(before->label(), "menu, second file");
}

} // namespace
