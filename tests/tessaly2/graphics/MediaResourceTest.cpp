/*
 * Builds media resources from key/value nodes or XML text, loads them and compares the payload
 * with known pixels, glyphs or values. A test normally goes through entry() to make a node, make()
 * to have the factory turn it into a typed object, load(), and then getData() with a cast to the
 * concrete payload kind. File names are relative, so the fixture switches the current folder of
 * the whole process and restores it afterwards, together with the shared media archive. The last
 * test sends the same kinds through a description file and the resource manager's loader thread
 * instead of calling load() itself.
 */
#include "graphics/Font.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Image.h"
#include "graphics/Xmlfile.h"
#include "sound/Sound.h"
#include "sound/SoundClasses.h"
#include "sound/Stream.h"

#include "core/DataFile.h"
#include "core/ObjectFactory.h"
#include "core/ResourceManager.h"
#include "core/Scrambler.h"
#include "core/Section.h"

#include "ImageFixtures.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

namespace {

using korvane::testing::Bytes;
using korvane::testing::makeRgbaPng;
using korvane::testing::writeBytes;
using tessaly2::Node;
using tessaly2::Ref;
using tessaly2::Resource;
using tessaly2::Surface;

using Keys = std::initializer_list<std::pair<const char*, const char*>>;

// The nodes built here share the id "ID", so tests that look resources up by id write XML instead.
// An empty list gives a node without keys.
Ref<Node> entry(const char* kind, Keys keys)
{
    Ref<Node> node = new Node("ID", kind);
    for (const auto& [key, value] : keys)
        node->add(new tessaly2::Value(key, value, true));
    return node;
}

// The string becomes the node's kind and the template argument is the type asked of the factory,
// so the two must be kept in step at each call.
template <typename Kind>
Ref<Kind> make(const char* kind, Keys keys)
{
    Ref<Node> node = entry(kind, keys);
    return tessaly2::ObjectFactory::createObjectOfKind<Kind>(*node);
}

// The raw pointer holds no reference, so the caller must keep the resource loaded while using it.
Surface* surfaceOf(Resource& resource)
{
    return tessaly2::kindCast<Surface>(resource.getData());
}

// Each test runs in a folder of its own: resource file names are relative
// to the current folder.
class MediaResourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The factory creates objects by kind, so both class sets must be registered before the
        // first make(). Once for the suite is enough, as no test takes them back.
        tessaly2::registerGraphicsClasses();
        tessaly2::registerSoundClasses();
    }

    void SetUp() override
    {
        // Saved before the switch below, or TearDown() would have nowhere to return to.
        m_oldFolder = std::filesystem::current_path();
        std::filesystem::current_path(m_folder.path());
        // Relative, so it lands inside the scratch folder only because the current folder was
        // changed first.
        std::filesystem::create_directories("media");
        // A 2 x 2 image, and a mask whose red channel is 0, 64, 128, 255.
        ASSERT_TRUE(writeBytes("media/a.png", makeRgbaPng(2, 2, {0xFF102030u, 0x80405060u, 0x00708090u, 0xFFA0B0C0u})));
        // The other channels disagree with red on purpose of the check: the third pixel has green
        // 255 and the fourth has alpha 0, so reading a channel other than red gives different
        // alphas.
        ASSERT_TRUE(writeBytes("media/mask.png",
                               makeRgbaPng(2, 2, {0xFF000000u, 0xFF400000u, 0xFF80FF00u, 0x00FF00FFu})));
        // This file exists but holds no complete image, which keeps a decoding failure apart from
        // a missing file.
        ASSERT_TRUE(writeBytes("media/broken.png", Bytes{137, 80, 78, 71, 13, 10, 26, 10, 0, 0}));
    }

    void TearDown() override
    {
        // The archive is shared state. One test creates it with the scrambled mode, and without
        // this call later tests would read their files in that mode too.
        tessaly2::MediaArchive::destroy();
        // The scratch folder object is destroyed with the fixture, after TearDown(), so the
        // process has left the folder by then.
        std::filesystem::current_path(m_oldFolder);
    }

    std::filesystem::path m_oldFolder;
    korvane::testing::ScratchFolder m_folder{"media"};
};

// The comparison is exact: "False" and "0" still mean on. An absent key also means on, while a key
// with an empty value means off.
TEST_F(MediaResourceTest, UseAlphaChannelIsOffOnlyForEmptyOrExactlyFalse)
{
    struct Case {
        const char* text; // null: key absent
        bool perPixelAlpha;
    };
    for (const Case c : {Case{nullptr, true}, Case{"", false}, Case{"false", false}, Case{"False", true},
                         Case{"true", true}, Case{"0", true}}) {
        SCOPED_TRACE(c.text ? c.text : "(absent)");
        // The absent case needs a list without the key, because passing an empty value would
        // switch the flag off.
        Ref<tessaly2::Image> image = c.text ? make<tessaly2::Image>("Image", {{"file", "media/a.png"},
                                                                              {"usealphachannel", c.text}})
                                            : make<tessaly2::Image>("Image", {{"file", "media/a.png"}});
        ASSERT_TRUE(image);
        // Checked on the resource before loading and again on the surface below, so both reading
        // the key and handing it on are covered.
        EXPECT_EQ(image->usesAlphaChannel(), c.perPixelAlpha);
        image->load();
        ASSERT_TRUE(image->isLoaded());
        ASSERT_FALSE(image->hasError());
        ASSERT_TRUE(surfaceOf(*image));
        EXPECT_EQ(surfaceOf(*image)->hasPerPixelAlpha(), c.perPixelAlpha);
    }
}

TEST_F(MediaResourceTest, ImageKeysAndDecodedPixels)
{
    Ref<tessaly2::Image> image =
        make<tessaly2::Image>("Image", {{"file", "Media/A.PNG"}, {"nrofframes", "4"}, {"color", "#FF8000"}});
    ASSERT_TRUE(image);
    // The name comes back in lower case, which lets "Media/A.PNG" find media/a.png on a file
    // system that tells case apart.
    EXPECT_EQ(image->getFileName(), "media/a.png");
    EXPECT_EQ(image->getColor(), 0xFF8000u);
    image->load();
    Surface* surface = surfaceOf(*image);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->getFrameCount(), 4);
    EXPECT_TRUE(surface->isModified());
    // The second pixel of the first row keeps its alpha 0x80 and its colour: with a "file" key,
    // "color" is stored but does not tint the pixels.
    EXPECT_EQ(surface->row32(0)[1], 0x80405060u);
    EXPECT_EQ(surface->row32(1)[0], 0x00708090u);

    // Unloading clears both the loaded state and the payload, so the surface pointer above must
    // not be used from here on.
    ASSERT_TRUE(image->unload());
    EXPECT_FALSE(image->isLoaded());
    EXPECT_FALSE(image->getData());
}

TEST_F(MediaResourceTest, MaskOnlyImageIsTheColorWithTheMaskAsAlpha)
{
    Ref<tessaly2::Image> image = make<tessaly2::Image>("Image", {{"mask", "media/mask.png"}, {"color", "#336699"}});
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isOnlyMask());
    // Without a "file" key the mask moves into the file name, and the mask name is left empty.
    EXPECT_EQ(image->getFileName(), "media/mask.png");
    EXPECT_EQ(image->getMaskFileName(), "");
    image->load();
    ASSERT_FALSE(image->hasError());
    Surface* surface = surfaceOf(*image);
    ASSERT_TRUE(surface);
    // Each pixel is the mask's red channel as alpha over the fixed colour: mask pixel 0xFF400000
    // has red 0x40, which gives 0x40336699. The mask's own alpha is ignored, as its last pixel has
    // alpha 0 and still gives 0xFF.
    EXPECT_EQ(surface->row32(0)[0], 0x00336699u);
    EXPECT_EQ(surface->row32(0)[1], 0x40336699u);
    EXPECT_EQ(surface->row32(1)[0], 0x80336699u);
    EXPECT_EQ(surface->row32(1)[1], 0xFF336699u);
}

TEST_F(MediaResourceTest, MaskFileReplacesTheAlphaAndAMissingMaskIsNoError)
{
    Ref<tessaly2::Image> masked = make<tessaly2::Image>("Image", {{"file", "media/a.png"}, {"mask", "media/mask.png"}});
    masked->load();
    ASSERT_FALSE(masked->hasError());
    Surface* surface = surfaceOf(*masked);
    ASSERT_TRUE(surface);
    // The mask's red replaces the alpha and is not multiplied with it: the third pixel had alpha 0
    // and mask red 0x80, and comes out as 0x80708090. The colour bits stay as they were.
    EXPECT_EQ(surface->row32(0)[0], 0x00102030u);
    EXPECT_EQ(surface->row32(0)[1], 0x40405060u);
    EXPECT_EQ(surface->row32(1)[0], 0x80708090u);
    EXPECT_EQ(surface->row32(1)[1], 0xFFA0B0C0u);

    Ref<tessaly2::Image> unmasked =
        make<tessaly2::Image>("Image", {{"file", "media/a.png"}, {"mask", "media/nothere.png"}});
    unmasked->load();
    EXPECT_FALSE(unmasked->hasError());
    ASSERT_TRUE(surfaceOf(*unmasked));
    // With the mask file absent the image keeps its own alpha, here 0x80.
    EXPECT_EQ(surfaceOf(*unmasked)->row32(0)[1], 0x80405060u);
}

// Covers bytes that cannot be decoded, a missing file and an empty name. The loaded flag alone
// does not mean success: callers must look at hasError() or at the payload, which is null here.
TEST_F(MediaResourceTest, UndecodableImagesAreMarkedLoadedWithTheErrorFlag)
{
    for (const char* file : {"media/broken.png", "media/nothere.png", ""}) {
        SCOPED_TRACE(file);
        Ref<tessaly2::Image> image = make<tessaly2::Image>("Image", {{"file", file}});
        image->load();
        EXPECT_TRUE(image->isLoaded());
        EXPECT_TRUE(image->hasError());
        EXPECT_FALSE(image->getData());
    }
}

// With a default mode other than plain files the bytes are read whole
// through the media reader (here scrambled files) and decoded from memory.
TEST_F(MediaResourceTest, ImagesReadThroughTheMediaReaderDecodeFromMemory)
{
    Bytes png = makeRgbaPng(1, 1, {0xFF123456u});
    Bytes jpeg = korvane::testing::makeSolidJpeg(4, 4, 3, JCS_RGB, {200, 10, 10});
    // The plain bytes are run through descrambleBuffer() to get the stored form, so the test
    // relies on the transform being its own inverse.
    tessaly2::descrambleBuffer(png.data(), png.size());
    tessaly2::descrambleBuffer(jpeg.data(), jpeg.size());
    // The stored name carries the suffix ".!", while the image entries below name the file without
    // it.
    ASSERT_TRUE(writeBytes("media/s.png.!", png));
    ASSERT_TRUE(writeBytes("media/s.jpg.!", jpeg));
    // Must come before the loads, since it sets the mode they read with. TearDown() removes it
    // again.
    tessaly2::MediaArchive::create("none.dat", tessaly2::kStorageScrambledFile);

    Ref<tessaly2::Image> fromPng = make<tessaly2::Image>("Image", {{"file", "media/s.png"}});
    fromPng->load();
    ASSERT_TRUE(surfaceOf(*fromPng));
    EXPECT_EQ(surfaceOf(*fromPng)->row32(0)[0], 0xFF123456u);
    Ref<tessaly2::Image> fromJpeg = make<tessaly2::Image>("Image", {{"file", "media/s.jpg"}});
    fromJpeg->load();
    ASSERT_TRUE(surfaceOf(*fromJpeg));
    // JPEG is lossy and has no alpha, so only the opaque alpha is compared and not the exact
    // colour.
    EXPECT_EQ(surfaceOf(*fromJpeg)->row32(0)[0] >> 24, 0xFFu);
}

// Entries that differ only in their alpha flag or frame count load once and
// share the first entry's surface; colour, mask and kind keep them apart.
TEST_F(MediaResourceTest, SectionSharesImagesThatDifferOnlyInAlphaFlagOrFrames)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // load() reads it. The other XML files in these tests rely on the same.
    std::ofstream("section.xml") << R"(<r><Section id="S" name="S">
        <Image id="PLAIN" file="media/a.png"/>
        <Image id="NOALPHA" file="media/a.png" usealphachannel="false"/>
        <Image id="FRAMES" file="media/a.png" nrofframes="3"/>
        <Image id="RED" file="media/a.png" color="#FF0000"/>
        <Image id="MASKED" file="media/a.png" mask="media/mask.png"/>
        <Font id="FONT" file="media/a.png" format="media/font.xml"/>
      </Section></r>)";
    Ref<tessaly2::DataFile> file = new tessaly2::DataFile("section.xml");
    file->setStorageMode(tessaly2::kStorageFile);
    file->load();
    Ref<tessaly2::Section> section = new tessaly2::Section(tessaly2::asNode(file->getChild("S")));
    // Sharing merges the objects but not the entries: six ids stay listed although three of them
    // lead to one resource.
    ASSERT_EQ(section->resources().size(), 6u);
    Resource* plain = section->findResource("PLAIN");
    EXPECT_EQ(section->findResource("NOALPHA"), plain);
    EXPECT_EQ(section->findResource("FRAMES"), plain);
    EXPECT_NE(section->findResource("RED"), plain);
    EXPECT_NE(section->findResource("MASKED"), plain);
    EXPECT_NE(section->findResource("FONT"), plain);
    // Font and Image are separate kinds, neither derived from the other, even when both name the
    // same picture.
    EXPECT_FALSE(plain->isKindOf(tessaly2::Font::kClassInfo));
    EXPECT_FALSE(section->findResource("FONT")->isKindOf(tessaly2::Image::kClassInfo));
}

TEST_F(MediaResourceTest, FontWithoutFormatFailsAndWithFormatLoadsItsGlyphs)
{
    Ref<tessaly2::Font> noFormat =
        make<tessaly2::Font>("Font", {{"file", "media/a.png"}, {"size", "12"}, {"attached", "x.ttf"}});
    ASSERT_TRUE(noFormat);
    EXPECT_EQ(noFormat->getSize(), 12);
    EXPECT_EQ(noFormat->getAttachedFile(), "x.ttf");
    // The keys were read without trouble; it is loading that fails without a "format", leaving the
    // error flag and no payload.
    noFormat->load();
    EXPECT_TRUE(noFormat->isLoaded());
    EXPECT_TRUE(noFormat->hasError());
    EXPECT_FALSE(noFormat->getData());

    std::ofstream("media/font.xml") << R"(<font><Vector id="charset">
        <Glyph id="A" w="1" h="2" width="1"/></Vector></font>)";
    Ref<tessaly2::Font> colored = make<tessaly2::Font>("Font", {{"file", "media/a.png"}, {"format", "media/font.xml"},
                                                                 {"size", "99"}, {"color", "#00FF00"}});
    EXPECT_EQ(colored->getSize(), 0); // "size" counts only without "format"
    colored->load();
    ASSERT_FALSE(colored->hasError());
    auto* fontData = tessaly2::kindCast<tessaly2::FontData>(colored->getData());
    ASSERT_TRUE(fontData);
    EXPECT_TRUE(fontData->hasGlyph(L'A'));
    EXPECT_FALSE(fontData->getGlyphMask());
    // A font with a picture file answers with its own "color" and ignores the colour passed in.
    EXPECT_EQ(fontData->textColor(0xFF), 0x00FF00u);

    Ref<tessaly2::Font> mask = make<tessaly2::Font>("Font", {{"mask", "media/mask.png"}, {"format", "media/font.xml"}});
    mask->load();
    fontData = tessaly2::kindCast<tessaly2::FontData>(mask->getData());
    ASSERT_TRUE(fontData);
    EXPECT_TRUE(fontData->getGlyphMask());
    // A font made from a mask alone has a glyph mask and returns the caller's colour, here 0xFF,
    // unchanged.
    EXPECT_EQ(fontData->textColor(0xFF), 0xFFu);

    // A font needs both its picture and its format file: each pair breaks one of them, and either
    // failure leaves no payload.
    for (Keys keys : {Keys{{"file", "media/broken.png"}, {"format", "media/font.xml"}},
                      Keys{{"file", "media/a.png"}, {"format", "media/nothere.xml"}}}) {
        Ref<tessaly2::Font> failing = make<tessaly2::Font>("Font", keys);
        failing->load();
        EXPECT_TRUE(failing->hasError());
        EXPECT_FALSE(failing->getData());
    }
}

// A missing stream file still yields a payload, and its empty path is the sign that nothing can be
// played.
TEST_F(MediaResourceTest, MissingStreamFileIsNoErrorAndAPresentOneGetsItsSyncPoints)
{
    Ref<tessaly2::Stream> missing = make<tessaly2::Stream>("Stream", {{"file", "media/nothere.ogg"}});
    ASSERT_TRUE(missing);
    missing->load();
    EXPECT_TRUE(missing->isLoaded());
    EXPECT_FALSE(missing->hasError());
    auto* data = tessaly2::kindCast<tessaly2::StreamData>(missing->getData());
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->path.empty());

    // The content is not audio, yet loading succeeds, so load() does not judge the data.
    std::ofstream("media/music.ogg") << "not really music";
    // Values may be decimal or hexadecimal, and a node without "value" is skipped: the three nodes
    // give the two points 100 and 512.
    std::ofstream("media/sync.xml") << R"(<s><Vector id="SyncPoints">
        <Node value="100"/><Node value="0x200"/><Node other="1"/></Vector></s>)";
    Ref<tessaly2::Stream> present = make<tessaly2::Stream>(
        "Stream", {{"file", "media/music.ogg"}, {"syncpointsfile", "media/sync.xml"}, {"volumemultiplier", "0.5"},
                   {"panning", "300"}});
    present->load();
    EXPECT_FALSE(present->hasError());
    data = tessaly2::kindCast<tessaly2::StreamData>(present->getData());
    ASSERT_TRUE(data);
    // The relative name has been joined to the current folder, giving a full path.
    EXPECT_EQ(data->path, std::filesystem::current_path().string() + "/media/music.ogg");
    EXPECT_FLOAT_EQ(data->multiplier, 0.5f);
    // The panning value wraps instead of being clamped: 300 becomes 44.
    EXPECT_EQ(data->pan, 300 % 256);
    EXPECT_EQ(data->syncPoints, (std::vector<uint32_t>{100, 0x200}));

    // Without a sync-point file the folder itself is not taken for one.
    Ref<tessaly2::Stream> noSync = make<tessaly2::Stream>("Stream", {{"file", "media/music.ogg"}});
    noSync->load();
    data = tessaly2::kindCast<tessaly2::StreamData>(noSync->getData());
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->syncPointsFile.empty());
}

TEST_F(MediaResourceTest, SoundMultiplierAndXmlfilePayload)
{
    // None of these sounds is loaded, so no file has to exist. An absent multiplier means 255, and
    // text that is not a number gives 0.
    EXPECT_FLOAT_EQ(make<tessaly2::Sound>("Sound", {{"file", "media/s.wav"}})->getMultiplier(), 255.0f);
    EXPECT_FLOAT_EQ(make<tessaly2::Sound>("Sound", {{"volumemultiplier", "1.5"}})->getMultiplier(), 1.5f);
    EXPECT_FLOAT_EQ(make<tessaly2::Sound>("Sound", {{"volumemultiplier", "loud"}})->getMultiplier(), 0.0f);

    std::ofstream("media/data.xml") << R"(<d><Integer id="ANSWER" value="42"/></d>)";
    Ref<tessaly2::Xmlfile> xml = make<tessaly2::Xmlfile>("Xmlfile", {{"file", "media/data.xml"}});
    xml->load();
    EXPECT_FALSE(xml->hasError());
    auto* data = tessaly2::kindCast<tessaly2::DataFile>(xml->getData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->getValue("ANSWER")->toInt(), 42);

    // Unlike an image, a missing XML file sets no error and still leaves a payload, so hasError()
    // cannot be used to detect it.
    Ref<tessaly2::Xmlfile> missing = make<tessaly2::Xmlfile>("Xmlfile", {{"file", "media/nothere.xml"}});
    missing->load();
    EXPECT_TRUE(missing->isLoaded());
    EXPECT_FALSE(missing->hasError());
    EXPECT_TRUE(missing->getData());
}

} // namespace

namespace {

// The kinds as the game meets them: described in a file, loaded by the
// loader thread, fetched by id.
TEST_F(MediaResourceTest, LoaderThreadLoadsTheKindsOfASection)
{
    std::ofstream("media/font.xml") << R"(<font><Vector id="charset"><Glyph id="A" w="1" h="2" width="1"/></Vector></font>)";
    std::ofstream("resources.xml") << R"(<r><Vector id="Sections"><Section name="S">
        <Image id="LOGO" file="media/a.png"/>
        <Font id="FONT" mask="media/mask.png" format="media/font.xml"/>
        <Xmlfile id="DATA" file="media/font.xml"/>
        <Stream id="MUSIC" file="media/nothere.ogg"/>
      </Section></Vector></r>)";
    tessaly2::ResourceManager* manager = tessaly2::ResourceManager::create();
    ASSERT_TRUE(manager);
    // The section "S" is described in this file, so the file is added and read before the section
    // is requested.
    manager->addDescriptionFile("resources.xml");
    manager->loadDescriptions();
    manager->setEnabled(true);
    ASSERT_TRUE(manager->requestSection("S"));
    // Waits for the loader thread at most 1000 times 5 ms, about five seconds, so a stuck load
    // fails the check below instead of hanging the run.
    for (int i = 0; i < 1000 && manager->isLoading(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(manager->isLoading());
    // getResource() hands back the payload itself and not the Resource, so it is cast directly.
    // The reference is a temporary that lasts to the end of each statement.
    EXPECT_TRUE(tessaly2::kindCast<Surface>(manager->getResource("LOGO", "S").get()));
    EXPECT_TRUE(tessaly2::kindCast<tessaly2::FontData>(manager->getResource("FONT", "S").get()));
    EXPECT_TRUE(tessaly2::kindCast<tessaly2::DataFile>(manager->getResource("DATA", "S").get()));
    // Not null even though the file is missing, as a stream keeps a payload with an empty path.
    EXPECT_TRUE(tessaly2::kindCast<tessaly2::StreamData>(manager->getResource("MUSIC", "S").get()));
    // Ends the shared manager while the test's folder is still the current one.
    tessaly2::ResourceManager::destroy();
}

} // namespace
