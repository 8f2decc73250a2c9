#pragma once
// The sound folder's creatable classes (the sound and music resource
// kinds), registered with the object factory by name.

namespace tessaly2 {

// "Sound", "Stream". Idempotent; the creators outlive every factory object.
void registerSoundClasses();

} // namespace tessaly2
