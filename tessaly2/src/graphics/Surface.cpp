#include "graphics/Surface.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Surface, &Object::kClassInfo);

Surface::~Surface()
{
    setDisplayCopy(this);
}

void Surface::setDisplayCopy(Surface* copy)
{
    if (!copy)
        copy = this;
    if (copy == m_displayCopy)
        return;
    if (copy != this)
        copy->addRef();
    Surface* old = m_displayCopy;
    m_displayCopy = copy;
    if (old != this)
        old->release();
}

void Surface::initFormat(int32_t width, int32_t height, uint32_t bytes, uint32_t alpha, uint32_t red, uint32_t green,
                         uint32_t blue)
{
    setWidth(width);
    setHeight(height);
    PixelFormat format;
    format.bytesPerPixel = bytes;
    format.alphaMask = alpha;
    format.redMask = red;
    format.greenMask = green;
    format.blueMask = blue;
    setPixelFormatShifts(format);
    setPixelFormat(&format);
}

namespace {

void deriveShift(uint32_t mask, uint32_t& loss, uint32_t& shift)
{
    loss = 8;
    shift = 0;
    if (mask == 0)
        return;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    // Eight minus the span from the lowest to the highest set bit.
    while (mask != 0) {
        mask >>= 1;
        --loss;
    }
}

uint32_t packChannel(uint32_t channel, uint32_t loss, uint32_t shift, uint32_t mask)
{
    // A mask wider than 8 bits leaves a "negative" loss; shift left then.
    const auto signedLoss = static_cast<int32_t>(loss);
    const uint32_t scaled = signedLoss >= 0 ? (signedLoss >= 32 ? 0 : channel >> signedLoss) : channel << -signedLoss;
    return shift >= 32 ? 0 : (scaled << shift) & mask;
}

} // namespace

void setPixelFormatShifts(Surface::PixelFormat& format)
{
    deriveShift(format.alphaMask, format.alphaLoss, format.alphaShift);
    deriveShift(format.redMask, format.redLoss, format.redShift);
    deriveShift(format.greenMask, format.greenLoss, format.greenShift);
    deriveShift(format.blueMask, format.blueLoss, format.blueShift);
}

uint32_t packPixel(const Surface::PixelFormat& format, uint32_t color)
{
    return packChannel(color >> 24, format.alphaLoss, format.alphaShift, format.alphaMask) |
           packChannel((color >> 16) & 0xFF, format.redLoss, format.redShift, format.redMask) |
           packChannel((color >> 8) & 0xFF, format.greenLoss, format.greenShift, format.greenMask) |
           packChannel(color & 0xFF, format.blueLoss, format.blueShift, format.blueMask);
}

} // namespace tessaly2
