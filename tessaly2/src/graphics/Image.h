#pragma once
// The Image resource: a 32-bit surface decoded from a PNG or JPEG file,
// optionally shaped by a mask.
//   <Image id="LOGO" file="media/images/logo.png" mask="media/images/logo_mask.png"
//          usealphachannel="true" nrofframes="4" color="#FF8000"/>
// "mask" alone (no "file") makes a solid shape: the surface is "color"
// everywhere, with the mask's red channel as its alpha. With a file, the
// mask's red channel replaces the image's alpha; the mask is read in the
// entry's storage mode, and one that cannot be read leaves the image
// unmasked without an error. "usealphachannel" is off
// only for an empty text or exactly "false". The payload is the surface.

#include "core/Node.h"
#include "core/Ref.h"
#include "core/Resource.h"
#include "graphics/MemorySurface32.h"

#include <cstdint>
#include <string>

namespace tessaly2 {

class Image : public Resource {
    TESSALY2_CLASS_INFO
public:
    explicit Image(const Node& entry);
    // An image of that file (and mask) with every key at its default.
    explicit Image(const std::string& fileName, const std::string& maskFileName = std::string());

    static Object* create(Abstract& entry);

    // Loader thread; see Resource::load. Decoding keeps nothing between
    // images, so images (and fonts) load beside one another.
    void load() override;
    bool loadsAlongsideOthers() const override { return true; }
    Object* getData() override { return m_surface.get(); }
    // Same mask, colour and file: entries that differ only in their alpha
    // flag or frame count share the first one's surface.
    bool equals(const Resource& other) const override;
    std::string toString() const override;

    virtual const std::string& getMaskFileName() const { return m_maskFileName; }
    virtual bool usesAlphaChannel() const { return m_useAlphaChannel; }

    uint32_t getColor() const { return m_color; }
    bool isOnlyMask() const { return m_onlyMask; }
    int32_t getFrameCount() const { return m_frameCount; }

protected:
    // The finished surface (alpha flag, frame count and mask applied, marked
    // modified), or null when the file or the shape's mask cannot be
    // decoded. Loads nothing into this object.
    Ref<MemorySurface32> decodeSurface() const;
    void releasePayload() override { m_surface = nullptr; }

private:
    Image(const Node& entry, const Ref<Node>& fileEntry);

    uint32_t m_color = 0;
    bool m_onlyMask = false;
    bool m_useAlphaChannel = true;
    int32_t m_frameCount = 1;
    std::string m_maskFileName;
    Ref<Surface> m_surface; // guarded by the state lock
};

// PNG first, then JPEG. A plain file by path when no archive is open or the
// default storage mode is plain files; otherwise read whole in `mode`.
// Null when it cannot be read or decoded. Any thread.
Ref<MemorySurface32> decodeImageFile(const std::string& fileName, StorageMode mode);

} // namespace tessaly2
