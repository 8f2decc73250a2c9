#pragma once
// The game's creatable classes, registered with the object factory by name.

namespace korvane {

// Registers every creatable class of the game; idempotent. CreateVantuGame
// calls it before each start-up, so the names survive a released factory.
void registerGameClasses();
// The same for the classes of the screens, defined there
// (screens/ScreenClasses.cpp): declared here so that start-up calls it
// without including a folder above the rules.
void registerScreenClasses();
// And for the dialogs' classes (dialogs/DialogClasses.cpp).
void registerDialogClasses();
// The engine's classes and all three of the game's, as start-up needs them.
void registerAllClasses();

} // namespace korvane
