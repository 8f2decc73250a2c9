/*
 * Maps the two sound resource names to their create functions in the object factory.
 */
#include "sound/SoundClasses.h"

#include "core/ObjectFactory.h"
#include "sound/Sound.h"
#include "sound/Stream.h"

namespace tessaly2 {

void registerSoundClasses()
{
    ObjectFactory::registerCreator("Sound", &Sound::create);
    ObjectFactory::registerCreator("Stream", &Stream::create);
}

} // namespace tessaly2
