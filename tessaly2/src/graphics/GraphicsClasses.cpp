#include "graphics/GraphicsClasses.h"

#include "core/ObjectFactory.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/Sound.h"
#include "graphics/Stream.h"
#include "graphics/Xmlfile.h"

namespace tessaly2 {

void registerGraphicsClasses()
{
    ObjectFactory::registerCreator("Image", &Image::create);
    ObjectFactory::registerCreator("Sound", &Sound::create);
    ObjectFactory::registerCreator("Stream", &Stream::create);
    ObjectFactory::registerCreator("Font", &Font::create);
    ObjectFactory::registerCreator("Xmlfile", &Xmlfile::create);
}

} // namespace tessaly2
