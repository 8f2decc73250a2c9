#pragma once
// The graphics folder's creatable classes (the media resource kinds),
// registered with the object factory by name. Start-up calls this beside
// the core's and the scene's registrations.

namespace tessaly2 {

// "Image", "Sound", "Stream", "Font", "Xmlfile". Idempotent; the creators
// outlive every factory object.
void registerGraphicsClasses();

} // namespace tessaly2
