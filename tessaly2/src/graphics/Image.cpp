/*
 * Decodes an image file into a 32-bit surface and applies the entry's mask, colour, alpha flag and
 * frame count. The constructors settle which file is the main one, decodeSurface does the work
 * without touching the object, and load publishes the result through finishLoad. Font reuses
 * decodeSurface for its glyph sheet, so changes there affect both kinds.
 */
#include "graphics/Image.h"

#include "core/Color.h"
#include "core/DataBuffer.h"
#include "core/Files.h"
#include "core/MediaArchive.h"
#include "core/ObjectFactory.h"
#include "graphics/Canvas.h"
#include "graphics/ChannelMask.h"
#include "graphics/ImageDecoding.h"

#include <cstdio>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Image, &Resource::kClassInfo);

namespace {

// An entry with only a mask names the mask as its file: the base reads the
// file name from this copy, which shares the entry's "archive".
Ref<Node> fileEntryOf(const Node& entry)
{
    Ref<Node> copy = new Node(entry.getId(), entry.getTypeName());
    // The file wins when both keys have text; the mask stands in only for an empty file.
    const bool maskOnly = entry.getValue("file")->toString().empty() && !entry.getValue("mask")->toString().empty();
    copy->add(new Value("file", (maskOnly ? entry.getValue("mask") : entry.getValue("file"))->toString(), true));
    if (Abstract* archive = entry.getChild("archive"))
        copy->add(archive);
    return copy;
}

// The mask's red channel becomes the surface's alpha.
bool takeAlphaFrom(Surface& surface, Surface& maskSurface)
{
    // Channel 1 is red and channel 0 alpha, so a grey mask picture works without an alpha channel
    // of its own.
    Ref<ChannelMask> mask = createChannelMask(maskSurface, 1);
    if (!mask)
        return false;
    Ref<Canvas> canvas = surface.createCanvas();
    canvas->setChannel(mask.get(), 0, 0, 0);
    return true;
}

} // namespace

// The base needs the rewritten entry before any member exists, hence the delegation. The temporary
// copy lives until the target constructor has finished.
Image::Image(const Node& entry) : Image(entry, fileEntryOf(entry)) {}

Image::Image(const Node& entry, const Ref<Node>& fileEntry) : Resource(*fileEntry)
{
    m_color = static_cast<uint32_t>(entry.getValue("color")->toInt());
    if (entry.hasChild("usealphachannel")) {
        const std::string text = entry.getValue("usealphachannel")->toString();
        // Any other text switches it on, even "0" or "False".
        m_useAlphaChannel = !(text.empty() || text == "false");
    }
    if (entry.hasChild("nrofframes"))
        m_frameCount = entry.getValue("nrofframes")->toBoundedInt();
    m_maskFileName = entry.getValue("mask")->toString();
    // The mask is already the resource's file name here. Clearing the mask name keeps it from
    // being applied a second time, and the flag selects the solid shape in decodeSurface.
    if (entry.getValue("file")->toString().empty() && !m_maskFileName.empty()) {
        m_maskFileName.clear();
        m_onlyMask = true;
    }
}

Image::Image(const std::string& fileName, const std::string& maskFileName)
    : Resource(fileName), m_maskFileName(maskFileName)
{
}

Object* Image::create(Abstract& entry)
{
    return createFromNode<Image>(entry);
}

Ref<MemorySurface32> decodeImageFile(const std::string& fileName, StorageMode mode)
{
    if (fileName.empty())
        return nullptr;
    if (!MediaArchive::exists() || getDefaultStorageMode() == kStorageFile) {
        Ref<MemorySurface32> surface = loadPngFile(fileName);
        // The decoders are tried in turn; the file's extension is not consulted.
        return surface ? surface : loadJpegFile(fileName);
    }
    DataBuffer buffer;
    // An empty file counts as a failure and never reaches the decoders.
    if (MediaArchive::readFile(fileName, buffer, mode) != 0 || buffer.empty())
        return nullptr;
    const size_t length = static_cast<size_t>(buffer.size());
    Ref<MemorySurface32> surface = loadPngMemory(buffer.data(), length);
    return surface ? surface : loadJpeg(buffer.data(), length);
}

Ref<MemorySurface32> Image::decodeSurface() const
{
    Ref<MemorySurface32> surface = decodeImageFile(getFileName(), getStorageMode());
    if (!surface)
        return nullptr;
    surface->setPerPixelAlpha(m_useAlphaChannel);
    surface->setFrameCount(m_frameCount);
    if (m_onlyMask) {
        // The mask must be copied out before the clear below, which paints over the red channel it
        // comes from.
        Ref<ChannelMask> mask = createChannelMask(*surface, 1);
        if (!mask)
            return nullptr;
        Ref<Canvas> canvas = surface->createCanvas();
        // Only the colour's low 24 bits are kept: 0xFFFF8000 becomes 0x00FF8000. The surface's
        // alpha then comes from the mask alone.
        canvas->setColor(Color(m_color & 0x00FFFFFFu));
        canvas->clear();
        canvas->setChannel(mask.get(), 0, 0, 0);
    } else if (!m_maskFileName.empty()) {
        // Read like the image itself; a mask that cannot be read leaves the
        // image as it is.
        if (Ref<MemorySurface32> mask = decodeImageFile(normalizeResourceName(m_maskFileName), getStorageMode()))
            takeAlphaFrom(*surface, *mask);
    }
    surface->setModified(true);
    return surface;
}

void Image::load()
{
    Ref<MemorySurface32> surface = decodeSurface();
    // Decoding happens before this call, so the slow work is done on a local and only the finished
    // surface is assigned.
    finishLoad(!surface, [&] { m_surface = surface; });
}

bool Image::equals(const Resource& other) const
{
    // A Font derives from Image in C++ but its class info names Resource as parent, so it does not
    // match here.
    const Image* image = kindCast<Image>(&other);
    return image && image->m_maskFileName == m_maskFileName && image->m_color == m_color &&
           image->getFileName() == getFileName();
}

std::string Image::toString() const
{
    char color[16];
    // Printed as a signed number: 0xFFFF8000 appears as -32768.
    std::snprintf(color, sizeof color, "%d", static_cast<int32_t>(m_color));
    return Resource::toString() + "Object: " + (m_surface ? "not 0" : "NULL") + "; Color: " + color +
           "; Only Mask: " + (m_onlyMask ? "true" : "false") + "; Mask File Name: " + m_maskFileName + "; ";
}

} // namespace tessaly2
