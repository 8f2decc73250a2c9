// The default media set as the build made it: every resource that
// resources.xml names is there and decodes, every font definition matches
// its sheet, the board images agree with board.xml, every hint has its
// texts, and the category buttons each carry a symbol of their own with
// room for the category's name beside it.

#include "core/DataFile.h"
#include "core/MediaArchive.h"
#include "core/Node.h"
#include "core/TextConvert.h"
#include "core/Value.h"
#include "core/Vector.h"
#include "graphics/Canvas.h"
#include "graphics/FontData.h"
#include "graphics/ImageDecoding.h"

#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tessaly2;
using korvane::testing::makeSurface32;
using korvane::testing::paintedBounds;
namespace fs = std::filesystem;

// The three roots of the build: what the generators wrote, the sources kept by hand, and the
// folder the game runs from. memberFile chooses between the first two.
const fs::path kGenerated = KORVANE_GENERATED_MEDIA_DIR;
const fs::path kSources = KORVANE_MEDIA_SOURCE_DIR;
const fs::path kRun = KORVANE_RUN_DIR;

// Reads one word with alpha in the top byte. There is no bounds check, and callers hold a
// SurfaceLock on the surface while they read.
uint32_t pixelAt(Surface& surface, int x, int y)
{
    return surface.row32(y)[x];
}

// A member name of media.dat ("media/...") as a file of the build: what the
// generators made, else a source of media/.
fs::path memberFile(const std::string& name)
{
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test: "media/images/a.png" becomes "images/a.png", and a name without the prefix stays as it
    // is.
    const std::string relative = name.rfind("media/", 0) == 0 ? name.substr(6) : name;
    // A generated file wins over a source of the same name. When neither exists the source path
    // comes back, and the caller's own load or existence check reports it.
    return fs::exists(kGenerated / relative) ? kGenerated / relative : kSources / relative;
}

// A function that returns a value cannot use ASSERT, so a failed load is recorded and the object
// is returned all the same. Callers then check the child they need before using it.
Ref<DataFile> readData(const fs::path& path)
{
    Ref<DataFile> file = new DataFile();
    file->setStorageMode(kStorageFile);
    EXPECT_TRUE(file->loadFile(path.string())) << path;
    return file;
}

// Latin-1 and the punctuation of typeset text, which every font must have.
std::vector<wchar_t> requiredCharacters()
{
    // Starts after the space, whose width the font test checks separately. This range gives 94
    // codes, the next 95 and the list 8, so a font needs 197 glyphs.
    std::vector<wchar_t> codes;
    for (wchar_t c = 0x21; c <= 0x7E; ++c)
        codes.push_back(c);
    // Starts after the control codes from 0x80 and the no-break space at 0xA0, which have no ink.
    for (wchar_t c = 0xA1; c <= 0xFF; ++c)
        codes.push_back(c);
    // The two dashes, the single and double quotation marks, the ellipsis and the euro sign.
    for (const wchar_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x20AC})
        codes.push_back(c);
    return codes;
}

// The sheet stays beside the font because the tests read its pixels too. A null font means that
// one of the two files failed to load.
struct LoadedFont {
    Ref<MemorySurface32> sheet;
    Ref<FontData> font;
};

// Whether the sheet or the definition fails, the result has a null font, so callers need to test
// just that one pointer. The mask flag must agree with the kind of sheet that is passed in.
LoadedFont loadFont(const fs::path& definition, const fs::path& sheetPath, bool mask)
{
    LoadedFont loaded;
    loaded.sheet = loadPngFile(sheetPath.string());
    if (!loaded.sheet)
        return loaded;
    loaded.font = new FontData();
    if (!loaded.font->load(definition.string(), mask, loaded.sheet.get(), 0xFFFFFFFFu, kStorageFile))
        loaded.font = nullptr;
    return loaded;
}

TEST(MediaCheck, EveryResourceOfTheDescriptionIsThereAndDecodes)
{
    Ref<DataFile> description = readData(kSources / "properties/resources.xml");
    Abstract* sections = description->getChild("Sections");
    ASSERT_TRUE(sections && sections->isVector());
    // Counted so that a description without any image or font fails at the end instead of passing
    // with nothing checked.
    int images = 0;
    int fonts = 0;
    for (const Ref<Abstract>& sectionEntry : static_cast<Vector*>(sections)->children()) {
        if (!sectionEntry->isNode())
            continue;
        const Node& section = static_cast<const Node&>(*sectionEntry);
        for (const Ref<Abstract>& entry : section.children()) {
            if (!entry->isNode())
                continue;
            const Node& resource = static_cast<const Node&>(*entry);
            const std::string kind = resource.getTypeName();
            const std::string file = resource.getValue("file")->toString();
            const std::string mask = resource.getValue("mask")->toString();
            SCOPED_TRACE(section.getValue("name")->toString() + "/" + resource.getId() + " (" + kind + ")");
            if (kind == "Image" || kind == "Font") {
                // A resource may have a picture, a mask or both. With no picture the mask is the
                // sheet; with both, the mask is decoded as well just below.
                const std::string sheet = file.empty() ? mask : file;
                Ref<MemorySurface32> surface = loadPngFile(memberFile(sheet).string());
                ASSERT_TRUE(surface) << sheet;
                if (!file.empty() && !mask.empty()) {
                    EXPECT_TRUE(loadPngFile(memberFile(mask).string())) << mask;
                }
                if (resource.hasChild("nrofframes")) {
                    const int frames = resource.getValue("nrofframes")->toInt();
                    // Has to stop the test, since the next line divides by this number.
                    ASSERT_GT(frames, 0);
                    // Frames are stacked from top to bottom: 4 frames in 128 rows are 32 rows
                    // each, while 130 rows leave a remainder of 2 and fail.
                    EXPECT_EQ(surface->getHeight() % frames, 0) << "frames of unequal height";
                }
                if (kind == "Font") {
                    const fs::path definition = memberFile(resource.getValue("format")->toString());
                    // The sheet is read as a mask exactly when the resource names no picture, the
                    // same choice that picked the sheet above.
                    LoadedFont font = loadFont(definition, memberFile(sheet), file.empty());
                    EXPECT_TRUE(font.font) << definition;
                    ++fonts;
                } else {
                    ++images;
                }
            } else if (kind == "QuestionList") {
                // Read as a scrambled file in the run folder.
                EXPECT_TRUE(fs::exists(kRun / (file + ".!"))) << file;
            } else {
                // Sounds, music and data files: there at least; the sound
                // tests decode their own.
                EXPECT_TRUE(fs::exists(memberFile(file)) || fs::exists(kRun / file)) << file;
            }
        }
    }
    EXPECT_GT(images, 0);
    EXPECT_GT(fonts, 0);
}

// The node of that id in the tree, depth first; null when there is none.
const Node* findDefinition(const Abstract& tree, const std::string& id)
{
    // A plain value has no children and ends the descent. The cast below suits vectors and nodes
    // alike, as a node is a vector too.
    if (!tree.isVector() && !tree.isNode())
        return nullptr;
    for (const Ref<Abstract>& child : static_cast<const Vector&>(tree).children()) {
        // A child is compared before its own children are searched, so an outer node wins over one
        // nested in it, and the first match in document order ends the search.
        if (child->isNode() && child->getId() == id)
            return static_cast<const Node*>(child.get());
        if (const Node* found = findDefinition(*child, id))
            return found;
    }
    return nullptr;
}

// Every "textid" of the definition's components, at any depth.
void collectTextIds(const Abstract& tree, std::set<std::string>& ids)
{
    if (!tree.isVector() && !tree.isNode())
        return;
    for (const Ref<Abstract>& child : static_cast<const Vector&>(tree).children()) {
        // Looks at the children and not at the tree it was given, so a text id on the dialog's own
        // node is not collected. The set drops repeats.
        if (child->isNode() && static_cast<const Node&>(*child).hasChild("textid"))
            ids.insert(static_cast<const Node&>(*child).getValue("textid")->toString());
        collectTextIds(*child, ids);
    }
}

TEST(MediaCheck, EveryHintHasItsTextsAndACornerAndTheSceneHintsComeFirst)
{
    Ref<DataFile> dialogs = readData(kSources / "properties/dialogs.xml");
    Ref<DataFile> hints = readData(kSources / "properties/hints.xml");
    Ref<DataFile> texts = readData(kSources / "properties/text.xml");
    Abstract* list = hints->getChild("hints");
    ASSERT_TRUE(list && list->isVector());
    const std::set<std::string> corners = {"topleft", "topright", "bottomleft", "bottomright"};
    // Goes true at the first hint with an eventshowid and stays so: the order scene, scene, event
    // passes, while scene, event, scene fails at the third.
    bool eventHintSeen = false;
    int index = 0;
    for (const Ref<Abstract>& entry : static_cast<Vector*>(list)->children()) {
        SCOPED_TRACE("hint " + std::to_string(index++));
        const Node& hint = asNode(entry.get());
        const std::string id = hint.getValue("textid")->toString();
        // A hint needs two texts: its body under the id itself and its title under the same id
        // with _HDR added.
        for (const std::string& text : {id, id + "_HDR"})
            EXPECT_FALSE(texts->getValue(text)->getText().empty()) << text;
        // A bubble over a dialog has a title of its own, not one of the
        // dialog's: the two would read as the same thing said twice.
        if (hint.hasChild("dialog")) {
            const std::string dialog = hint.getValue("dialog")->toString();
            const Node* definition = findDefinition(*dialogs, dialog);
            // Stops the test because the definition is dereferenced next.
            ASSERT_NE(definition, nullptr) << dialog;
            std::set<std::string> shown;
            collectTextIds(*definition, shown);
            // Titles are compared by their wording, not by their ids: two different ids with the
            // same text would still look like a repeat on the screen.
            const std::wstring header = texts->getValue(id + "_HDR")->getText();
            for (const std::string& text : shown)
                EXPECT_NE(texts->getValue(text)->getText(), header) << id << "_HDR and " << text << " of " << dialog;
        }
        if (hint.hasChild("arrow")) {
            EXPECT_TRUE(corners.count(hint.getValue("arrow")->toString()));
            EXPECT_TRUE(hint.hasChild("sprite")) << "an arrow points at a sprite";
        }
        if (hint.hasChild("sprite")) {
            EXPECT_TRUE(hint.hasChild("scene") || hint.hasChild("dialog")) << "a sprite is found in one of them";
        }
        if (hint.hasChild("part")) {
            EXPECT_TRUE(hint.hasChild("sprite")) << "a part is looked for below a sprite";
        }
        // Entering a scene looks no further than the first event hint.
        if (hint.hasChild("scene") && !hint.hasChild("eventshowid")) {
            EXPECT_FALSE(eventHintSeen) << "a scene hint after an event hint is never shown";
        }
        // A hint that has both a scene and an eventshowid counts as an event hint, so the check
        // above does not apply to it, but it does apply to the scene hints that follow.
        eventHintSeen = eventHintSeen || hint.hasChild("eventshowid");
    }
    // An empty list would otherwise pass without a single check.
    EXPECT_GT(index, 0);
}

TEST(MediaCheck, EveryFontDefinitionMatchesItsSheet)
{
    std::vector<fs::path> definitions;
    for (const auto& entry : fs::directory_iterator(kGenerated / "fonts")) {
        if (entry.path().extension() == ".xml")
            definitions.push_back(entry.path());
    }
    ASSERT_FALSE(definitions.empty());
    for (const fs::path& definition : definitions) {
        SCOPED_TRACE(definition.filename().string());
        fs::path sheetPath = definition;
        // A definition and its sheet share folder and stem and differ in the extension.
        sheetPath.replace_extension(".png");
        // The definitions come from the folder here and not from resources.xml, so the file name
        // is what tells a mask font from a coloured one. A mask sheet named otherwise would be
        // judged by its alpha below.
        const bool mask = definition.filename().string().find("mask") != std::string::npos;
        LoadedFont loaded = loadFont(definition, sheetPath, mask);
        ASSERT_TRUE(loaded.font);
        Surface& sheet = *loaded.sheet;
        // Held to the end of the round, as the pixels are read several times below.
        SurfaceLock lock(sheet);
        ASSERT_TRUE(lock);

        for (const wchar_t c : requiredCharacters())
            EXPECT_TRUE(loaded.font->findGlyph(c)) << "no glyph for U+" << std::hex << static_cast<int>(c);
        EXPECT_GT(loaded.font->getSpaceWidth(), 0);
        EXPECT_GT(loaded.font->getLineHeight(), 0);

        // Every cell lies on the sheet, all cells are one line high, and no
        // ink lies outside the cells.
        std::vector<bool> covered(static_cast<size_t>(sheet.getWidth()) * static_cast<size_t>(sheet.getHeight()), false);
        // Below zero means that no cell has been seen yet; the first glyph found sets the height
        // that the others must share.
        int cellHeight = -1;
        // Tries every 16-bit code and not just the required ones, so extra glyphs are checked too.
        // The counter is an int because a 16-bit wchar_t would wrap after 0xFFFF and the loop
        // would not end.
        for (int code = 0; code <= 0xFFFF; ++code) {
            const FontData::Glyph* g = loaded.font->findGlyph(static_cast<wchar_t>(code));
            if (!g)
                continue;
            // Must stop the test: the loops below use these coordinates as indices into the
            // covered flags, and a cell past the edge would write outside them. Right and bottom
            // are exclusive, so a cell may end exactly at the sheet's border.
            ASSERT_TRUE(g->x >= 0 && g->y >= 0 && g->w > 0 && g->x + g->w <= sheet.getWidth() &&
                        g->y + g->h <= sheet.getHeight())
                << "cell of U+" << std::hex << code << " leaves the sheet";
            if (cellHeight < 0)
                cellHeight = g->h;
            EXPECT_EQ(g->h, cellHeight) << "U+" << std::hex << code;
            EXPECT_GT(g->width, 0) << "U+" << std::hex << code;
            // Marks the union of the cells, so glyphs that share a cell do no harm.
            for (int y = g->y; y < g->y + g->h; ++y) {
                for (int x = g->x; x < g->x + g->w; ++x)
                    covered[static_cast<size_t>(y) * static_cast<size_t>(sheet.getWidth()) + static_cast<size_t>(x)] = true;
            }
        }
        EXPECT_EQ(loaded.font->getSize(), cellHeight);
        int stray = 0;
        for (int y = 0; y < sheet.getHeight(); ++y) {
            for (int x = 0; x < sheet.getWidth(); ++x) {
                const uint32_t p = pixelAt(sheet, x, y);
                // The three channels have to be equal, which is why the ink test below can read
                // the lowest byte alone.
                if (mask) {
                    // A grey sheet: opaque, coverage in all three channels.
                    EXPECT_EQ(p >> 24, 0xFFu);
                    EXPECT_TRUE(((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF));
                }
                // A mask sheet is opaque all over, so its ink is any coverage above zero; on a
                // coloured sheet it is any pixel that is not fully transparent, faint shadow
                // included.
                const bool ink = mask ? (p & 0xFF) != 0 : (p >> 24) != 0;
                if (ink && !covered[static_cast<size_t>(y) * static_cast<size_t>(sheet.getWidth()) + static_cast<size_t>(x)])
                    ++stray;
            }
        }
        EXPECT_EQ(stray, 0) << "ink outside every glyph cell";
        // Visible characters have ink in their cells.
        const FontData::Glyph* a = loaded.font->findGlyph(L'A');
        ASSERT_TRUE(a);
        bool inked = false;
        for (int y = a->y; y < a->y + a->h; ++y) {
            for (int x = a->x; x < a->x + a->w; ++x)
                inked = inked || (pixelAt(sheet, x, y) & (mask ? 0xFFu : 0xFF000000u)) != 0;
        }
        EXPECT_TRUE(inked);
    }
}

// Every resource id of the description, by section.
std::map<std::string, std::set<std::string>> resourcesBySection()
{
    // Stays empty when the description has no usable list, which the calling test rejects. A
    // section without resources gets no entry, and sections of the same name share one set.
    std::map<std::string, std::set<std::string>> ids;
    Ref<DataFile> description = readData(kSources / "properties/resources.xml");
    Abstract* sections = description->getChild("Sections");
    if (!sections || !sections->isVector())
        return ids;
    for (const Ref<Abstract>& entry : static_cast<Vector*>(sections)->children()) {
        if (!entry->isNode())
            continue;
        const Node& section = static_cast<const Node&>(*entry);
        for (const Ref<Abstract>& resource : section.children()) {
            if (resource->isNode())
                ids[section.getValue("name")->toString()].insert(resource->getId());
        }
    }
    return ids;
}

// The keys of a definition that name a resource, each with the key of its
// section.
const std::pair<const char*, const char*> kResourceKeys[] = {
    {"image", "section"}, {"font", "section"}, {"scenebackground", "section"},
    {"clicksound", "soundsection"}, {"oversound", "soundsection"}, {"disabledsound", "soundsection"}};

// Walks the whole tree and adds to one counter across all levels, so the caller can tell that
// something was really compared.
void expectResourcesThere(const Vector& entries, const std::map<std::string, std::set<std::string>>& ids, int& named)
{
    for (const Ref<Abstract>& entry : entries.children()) {
        // Values have no children, and the cast at the end of the loop needs a vector or a node.
        if (entry->isValue())
            continue;
        if (entry->isNode()) {
            const Node& node = static_cast<const Node&>(*entry);
            for (const auto& [key, sectionKey] : kResourceKeys) {
                // Most definitions have a few of these keys or none; an absent one is no failure.
                if (!node.hasChild(key))
                    continue;
                const std::string id = node.getValue(key)->toString();
                const std::string section = node.getValue(sectionKey)->toString();
                // The section and the id are checked together: a resource that exists in another
                // section still fails here, since it is looked up in the section the definition
                // names.
                const auto found = ids.find(section);
                EXPECT_TRUE(found != ids.end() && found->second.count(id))
                    << node.getTypeName() << " " << node.getValue("name")->toString() << node.getId() << ": " << key
                    << " " << id << " is not in the section \"" << section << "\"";
                ++named;
            }
        }
        // Descends into nodes and plain lists alike, so components nested in other components are
        // reached as well.
        expectResourcesThere(static_cast<const Vector&>(*entry), ids, named);
    }
}

TEST(MediaCheck, EveryResourceThatTheScreenDefinitionsNameIsInTheSectionTheyName)
{
    const std::map<std::string, std::set<std::string>> ids = resourcesBySection();
    // Without this an unreadable description would show up as a long list of missing resources.
    ASSERT_FALSE(ids.empty());
    Ref<DataFile> definitions = readData(kSources / "properties/dialogs.xml");
    int named = 0;
    expectResourcesThere(*definitions, ids, named);
    EXPECT_GT(named, 0);
}

// Loads the pictures and the description anew for each test. The pictures are reached by position:
// 0 is the board itself and 3 is the map.
class BoardImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order is part of the fixture: map() and the tests pick pictures by index, so a new
        // name belongs at the end.
        for (const char* name : {"board", "board_empty", "board_edges", "board_map", "board_highlight"}) {
            Ref<MemorySurface32> surface = loadPngFile((kGenerated / "images" / (std::string(name) + ".png")).string());
            // A fatal failure in SetUp keeps the test body from running, so the tests may index
            // the list without checking its length.
            ASSERT_TRUE(surface) << name;
            images.push_back(surface);
        }
        board = readData(kGenerated / "properties/board.xml");
    }

    Surface& map() { return *images[3]; }

    std::vector<Ref<MemorySurface32>> images;
    Ref<DataFile> board;
};

// The tests read the map and the board at the same x and y, which needs pictures of equal size.
TEST_F(BoardImagesTest, ShareOneSize)
{
    for (const Ref<MemorySurface32>& image : images) {
        EXPECT_EQ(image->getWidth(), images[0]->getWidth());
        EXPECT_EQ(image->getHeight(), images[0]->getHeight());
    }
}

TEST_F(BoardImagesTest, TheMapHoldsEverySquareWithItsCentreAndMarkers)
{
    // Both pictures are read in the same loop, so both stay locked.
    SurfaceLock lock(map());
    SurfaceLock boardLock(*images[0]);
    ASSERT_TRUE(lock && boardLock);
    // 74 entries let squares 1 to 73 index directly; entry 0 is unused.
    std::vector<int> shapePixels(74, 0);
    std::vector<int> markers(74, 0);
    int stray = 0;
    int blended = 0;
    for (int y = 0; y < map().getHeight(); ++y) {
        for (int x = 0; x < map().getWidth(); ++x) {
            const uint32_t p = pixelAt(map(), x, y);
            const uint32_t alpha = p >> 24;
            if (alpha == 0)
                continue;
            // Adds one for an alpha between 1 and 254. The colour is data here, and a soft edge
            // could mix the numbers of two neighbouring squares into a third.
            blended += alpha != 255;
            const uint32_t id = (p >> 16) & 0xFF;
            // Skipped after counting, since such a number would index past the counters or into
            // the unused entry.
            if (id < 1 || id > 73) {
                ++stray;
                continue;
            }
            // The second byte of the pixel holds the square, and the lowest byte tells a marker
            // from the shape: 0xFF1800FF is a marker of square 24 (0x18), 0xFF180000 a part of its
            // shape.
            if ((p & 0xFF) == 255) {
                ++markers[id];
            } else {
                ++shapePixels[id];
                // The board shows the square where the map has it.
                EXPECT_NE(pixelAt(*images[0], x, y) >> 24, 0u) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(stray, 0) << "map pixels that name no square";
    EXPECT_EQ(blended, 0) << "anti-aliased map pixels";

    Abstract* positions = board->getChild("positions");
    ASSERT_TRUE(positions && positions->isVector());
    std::set<int> seen;
    for (const Ref<Abstract>& entry : static_cast<Vector*>(positions)->children()) {
        const Node& position = asNode(entry.get());
        const int id = position.getValue("idPosition")->toInt();
        SCOPED_TRACE("square " + std::to_string(id));
        // Stops the test because the number indexes the counters below.
        ASSERT_TRUE(id >= 1 && id <= 73);
        seen.insert(id);
        EXPECT_GT(shapePixels[id], 0);
        // Square 73 needs at least four marker pixels, the others at least one.
        EXPECT_GE(markers[id], id == 73 ? 4 : 1);
        // The board images lie at the board view's origin, so board.xml's
        // centres are map pixels.
        const int cx = position.getValue("centerx")->toInt();
        const int cy = position.getValue("centery")->toInt();
        // Checked before the pixel is read, as pixelAt does not check its coordinates.
        ASSERT_TRUE(cx >= 0 && cy >= 0 && cx < map().getWidth() && cy < map().getHeight());
        const uint32_t centre = pixelAt(map(), cx, cy);
        EXPECT_EQ((centre >> 16) & 0xFF, static_cast<uint32_t>(id)) << "centre outside the square's shape";
        // A fully transparent pixel can still hold a matching number in its colour bytes, so the
        // alpha is checked as well.
        EXPECT_NE(centre >> 24, 0u);
        EXPECT_NE(centre & 0xFF, 255u) << "a marker on the centre";
    }
    // The set counts a repeated square once and each number was held between 1 and 73, so 73
    // entries mean that none is missing.
    EXPECT_EQ(seen.size(), 73u);
}

TEST_F(BoardImagesTest, SquareTwentyFourIsAtTheBackAndSixAtTheFront)
{
    SurfaceLock lock(map());
    ASSERT_TRUE(lock);
    // The average row of a square's pixels, markers included. Rows count downwards, so a smaller
    // average lies further back. A square without pixels gives -1.
    auto meanRow = [&](uint32_t id) {
        double sum = 0.0;
        int count = 0;
        for (int y = 0; y < map().getHeight(); ++y) {
            for (int x = 0; x < map().getWidth(); ++x) {
                const uint32_t p = pixelAt(map(), x, y);
                if ((p >> 24) && ((p >> 16) & 0xFF) == id) {
                    sum += y;
                    ++count;
                }
            }
        }
        return count ? sum / count : -1.0;
    };
    const double back = meanRow(24);
    const double front = meanRow(6);
    // An absent square 24 would give -1 and pass as the furthest back, so it is ruled out first.
    // If 73 is absent, its -1 makes the next comparison fail.
    EXPECT_GE(back, 0.0);
    EXPECT_LT(back, meanRow(73));
    EXPECT_GT(front, meanRow(73));
}

} // namespace

TEST(MediaCheck, EachPartTheGameBuildsByNameIsDefinedWithItsKind)
{
    Ref<DataFile> definitions = readData(kSources / "properties/dialogs.xml");
    const auto* dialogs = kindCast<Node>(definitions->getChild("dialogs"));
    ASSERT_NE(dialogs, nullptr);
    // Only the time-attack form counts the results that let a player go on;
    // a part left undefined leaves its piece silently out of the game.
    for (const auto& [id, kind] : {std::pair{"DIALOG_LEVELENDSOLITAIRE", "DialogLevelEnd"},
                                   std::pair{"DIALOG_LEVELENDTIMEATTACK", "DialogLevelEndTimeAttack"},
                                   std::pair{"DIALOG_LEVELENDCUSTOM", "DialogLevelEnd"},
                                   std::pair{"DIALOG_ADVERT", "DialogAdvertisement"},
                                   std::pair{"SCORETICKER", "LabelTicker"},
                                   std::pair{"STATTICKER", "LabelTicker"},
                                   std::pair{"ENDLEVEL_SPARKLES", "ParticleEngine"},
                                   std::pair{"DIALOG_YESNO", "DialogYesNo"},
                                   std::pair{"DIALOG_CATEGORY", "DialogCategory"},
                                   std::pair{"DIALOG_HELP", "DialogHelp"},
                                   std::pair{"DIALOG_MENU", "DialogMenu"},
                                   std::pair{"DIALOG_PAUSE", "DialogPause"},
                                   std::pair{"DIALOG_HINT", "DialogHint"}}) {
        // Looked up directly below "dialogs", so a part nested inside another definition does not
        // count.
        const Abstract* definition = dialogs->getChild(id);
        ASSERT_NE(definition, nullptr) << id;
        // The type name of the node has to match as well as the id; an entry of the right id and
        // another kind fails.
        EXPECT_EQ(definition->getTypeName(), kind) << id;
    }
}

namespace {

// The category dialog as its definition and the media describe it: the
// resources by id, and the dialog's components by name.
class CategoryDialogTest : public ::testing::Test {
protected:
    // Fills two tables of plain pointers into the loaded trees. Both files are kept as members so
    // that the nodes outlive the tables' use in the tests.
    void SetUp() override
    {
        m_description = readData(kSources / "properties/resources.xml");
        const auto* sections = kindCast<Vector>(m_description->getChild("Sections"));
        ASSERT_NE(sections, nullptr);
        for (const Ref<Abstract>& section : sections->children()) {
            if (const auto* node = kindCast<Node>(section.get())) {
                for (const Ref<Abstract>& resource : node->children()) {
                    // Resources of all sections go into one table by id, and a later entry with
                    // the same id replaces an earlier one.
                    if (const auto* entry = kindCast<Node>(resource.get()))
                        m_resources[entry->getId()] = entry;
                }
            }
        }
        m_definitions = readData(kSources / "properties/dialogs.xml");
        const auto* dialogs = kindCast<Node>(m_definitions->getChild("dialogs"));
        ASSERT_NE(dialogs, nullptr);
        const auto* dialog = kindCast<Node>(dialogs->getChild("DIALOG_CATEGORY"));
        ASSERT_NE(dialog, nullptr);
        const auto* components = kindCast<Vector>(dialog->getChild("components"));
        ASSERT_NE(components, nullptr);
        for (const Ref<Abstract>& entry : components->children()) {
            // Components are listed by their name value, which is how the tests ask for them.
            if (const auto* component = kindCast<Node>(entry.get()))
                m_components[component->getValue("name")->toString()] = component;
        }
    }

    const Node* component(const std::string& name) const
    {
        const auto found = m_components.find(name);
        return found == m_components.end() ? nullptr : found->second;
    }

    // The file of a resource that a component names under `key`, as a file of the build.
    fs::path resourceFile(const Node& user, const char* key, const char* fileKey) const
    {
        // Two steps: the component's value under key gives a resource id, and that resource's
        // value under fileKey gives the file. So "font" with "format" leads to a font's definition
        // and "font" with "file" to its sheet. An unknown id gives an empty path, which then fails
        // to load.
        const auto found = m_resources.find(user.getValue(key)->toString());
        return found == m_resources.end() ? fs::path() : memberFile(found->second->getValue(fileKey)->toString());
    }

    // A category's button, its four frames stacked.
    Ref<MemorySurface32> buttonImage(int category) const
    {
        // Categories run from 0 to 5, so the names run from BUTTON_CATEGORY0 to BUTTON_CATEGORY5.
        // A missing component gives null, which the callers assert on.
        const Node* button = component("BUTTON_CATEGORY" + std::to_string(category));
        return button ? loadPngFile(resourceFile(*button, "image", "file").string()) : nullptr;
    }

    // The white of a button's symbol.
    static bool isSymbolWhite(uint32_t p)
    {
        // Fully opaque and every channel at least 0xE0: 0xFFF0F0F0 counts, 0xFFE0D0FF does not
        // because of its green. The blended rim of a symbol is left out, which keeps the
        // comparison to its solid part.
        return (p >> 24) == 0xFF && ((p >> 16) & 0xFF) >= 0xE0 && ((p >> 8) & 0xFF) >= 0xE0 && (p & 0xFF) >= 0xE0;
    }

private:
    // These own the nodes that the two tables below point into.
    Ref<DataFile> m_description;
    Ref<DataFile> m_definitions;
    std::map<std::string, const Node*> m_resources;
    std::map<std::string, const Node*> m_components;
};

} // namespace

// The buttons of the choice on the hub each carry their category's symbol,
// as its flags do: six pictures in which the white of the symbol differs,
// whatever the colours of the buttons.
TEST_F(CategoryDialogTest, EachCategoryButtonCarriesASymbolOfItsOwn)
{
    // The symbol's white, in the left end of the first frame, where the
    // name's label does not reach.
    std::vector<std::vector<bool>> symbols;
    for (int category = 0; category < 6; ++category) {
        SCOPED_TRACE("category " + std::to_string(category));
        Ref<MemorySurface32> surface = buttonImage(category);
        ASSERT_TRUE(surface);
        SurfaceLock lock(*surface);
        ASSERT_TRUE(lock);
        // Columns up to 43 are read below, so the picture must be at least 44 wide.
        ASSERT_GE(surface->getWidth(), 44);
        std::vector<bool> white;
        int inked = 0;
        // A quarter of the height is the first of the four frames. With 128 rows that is 32 rows
        // of 40 columns, or 1280 flags for each button.
        for (int y = 0; y < surface->getHeight() / 4; ++y) {
            for (int x = 4; x < 44; ++x) {
                const bool light = isSymbolWhite(pixelAt(*surface, x, y));
                white.push_back(light);
                inked += light;
            }
        }
        // Two blank buttons would be caught as equal further down, but a single blank one would
        // differ from the rest, so each needs some white of its own.
        EXPECT_GT(inked, 20) << "no symbol to see";
        symbols.push_back(white);
    }
    ASSERT_EQ(symbols.size(), 6u);
    for (size_t a = 0; a < symbols.size(); ++a) {
        // Each pair is compared once: six buttons make 15 pairs.
        for (size_t b = a + 1; b < symbols.size(); ++b) {
            int differing = 0;
            for (size_t i = 0; i < symbols[a].size(); ++i)
                differing += symbols[a][i] != symbols[b][i];
            // A handful of differing pixels could come from the edges of the same drawing, so more
            // than 20 are asked for.
            EXPECT_GT(differing, 20) << "categories " << a << " and " << b << " carry the same symbol";
        }
    }
}

// Each category's name, set in its label's font where the label stands,
// keeps clear of the symbol on its left and of the button's end on its
// right: a name that runs up to the edge looks cut off.
TEST_F(CategoryDialogTest, EveryCategoryNameStandsClearOfItsSymbolAndItsButtonsEnd)
{
    // The least number of free pixel columns on either side of the name.
    constexpr int kClear = 7;
    Ref<DataFile> constants = readData(kSources / "properties/default.xml");
    const auto* names = kindCast<Vector>(constants->getChild("GLOBAL_CATEGORY_NAMES"));
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->count(), 6);
    for (int category = 0; category < 6; ++category) {
        const auto* name = kindCast<Value>(names->get(category));
        ASSERT_NE(name, nullptr);
        SCOPED_TRACE(name->toString());
        const Node* button = component("BUTTON_CATEGORY" + std::to_string(category));
        const Node* label = component("LABEL_CATEGORY" + std::to_string(category));
        ASSERT_TRUE(button && label);
        // The sums below take the label's x as the left end of its text, which holds for this
        // anchor and no other.
        ASSERT_EQ(label->getValue("anchorpoint")->toString(), "left");
        const fs::path sheet = resourceFile(*label, "font", "file");
        const LoadedFont font = loadFont(resourceFile(*label, "font", "format"), sheet, false);
        ASSERT_TRUE(font.font) << sheet;
        // The name's ink, shadow and all, as the label draws it from its left.
        const std::wstring text = toWideString(name->toString());
        // The surface is 8 pixels larger each way than the measured text, which leaves room for
        // ink that reaches past the measure.
        Ref<MemorySurface32> drawn =
            makeSurface32(font.font->textWidth(text, 0, static_cast<int32_t>(text.size()), true) + 8,
                          font.font->getLineHeight() + 8);
        const Ref<Canvas> canvas = drawn->createCanvas();
        font.font->drawText(*canvas, text, 0, 0);
        const Rect ink = paintedBounds(*drawn);
        // A name that draws nothing has no edges to measure.
        ASSERT_GT(ink.w, 0);
        // Moves the ink from the label's coordinates into the button's. With a label at 150, a
        // button at 100 and ink 60 wide starting at 2, the offset is 50 and the ink covers columns
        // 52 to 111. Both ends are inclusive, hence the -1 on the right.
        const int offset = label->getValue("x")->toInt() - button->getValue("x")->toInt();
        const int left = offset + ink.x;
        const int right = offset + ink.x + ink.w - 1;

        Ref<MemorySurface32> surface = buttonImage(category);
        ASSERT_TRUE(surface);
        SurfaceLock lock(*surface);
        ASSERT_TRUE(lock);
        // The symbol's white, its last column; the button's end, its last
        // opaque column across the middle of the first frame.
        int symbolEnd = -1;
        // Searches the left half, where the symbol stands, across all rows of the first frame and
        // keeps the furthest white column.
        for (int y = 0; y < surface->getHeight() / 4; ++y) {
            for (int x = 4; x < surface->getWidth() / 2; ++x) {
                if (isSymbolWhite(pixelAt(*surface, x, y)))
                    symbolEnd = std::max(symbolEnd, x);
            }
        }
        int buttonEnd = -1;
        // An eighth of the height is the middle of the first of four frames: row 16 of 128. At
        // least half opaque counts as button, so a soft outer rim does not push the end outwards.
        // The last column that matches is kept.
        for (int x = 0; x < surface->getWidth(); ++x) {
            if ((pixelAt(*surface, x, surface->getHeight() / 8) >> 24) >= 0x80)
                buttonEnd = x;
        }
        // Without a symbol the value would still be -1 and the gap would look wide enough, so that
        // case is ruled out first.
        ASSERT_GE(symbolEnd, 0);
        // Counts the columns strictly between the two: a symbol ending at 44 and a name starting
        // at 52 leave 45 to 51, which is 7 and just enough.
        EXPECT_GE(left - symbolEnd - 1, kClear) << "the name at " << left << " touches the symbol ending at "
                                                << symbolEnd;
        // The same count on the right: a name ending at 111 needs the button to end at 119 or
        // later. If no opaque column was found, the -1 makes this fail by itself.
        EXPECT_GE(buttonEnd - right - 1, kClear) << "the name ends at " << right << ", by the button's end at "
                                                 << buttonEnd;
    }
}
