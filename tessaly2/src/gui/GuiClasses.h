#pragma once
// The widgets' creatable classes, registered with the object factory by
// name; start-up calls this beside registerSceneClasses.

namespace tessaly2 {

// Idempotent; the creators outlive every factory object.
void registerGuiClasses();

} // namespace tessaly2
