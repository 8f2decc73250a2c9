#pragma once
// The graphics folder's creatable classes (the image, font and XML resource
// kinds), registered with the object factory by name. Start-up calls this
// beside the core's, the sound's and the scene's registrations.

namespace tessaly2 {

// "Image", "Font", "Xmlfile". Idempotent; the creators outlive every
// factory object.
void registerGraphicsClasses();

} // namespace tessaly2
