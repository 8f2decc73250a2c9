#pragma once
// The scene graph's creatable classes, registered with the object factory
// by name. The core's registerEngineClasses cannot name them (core sits below
// this folder), so start-up calls this one beside it.

namespace tessaly2 {

// Idempotent; the creators outlive every factory object.
void registerSceneClasses();

} // namespace tessaly2
