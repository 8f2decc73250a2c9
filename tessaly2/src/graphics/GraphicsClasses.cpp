/*
 * Gives the object factory one static creator function per resource kind, so that data entries can
 * be built by class name.
 */
#include "graphics/GraphicsClasses.h"

#include "core/ObjectFactory.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/Xmlfile.h"

namespace tessaly2 {

void registerGraphicsClasses()
{
    ObjectFactory::registerCreator("Image", &Image::create);
    ObjectFactory::registerCreator("Font", &Font::create);
    ObjectFactory::registerCreator("Xmlfile", &Xmlfile::create);
}

} // namespace tessaly2
