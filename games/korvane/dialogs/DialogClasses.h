#pragma once
// The dialogs' creatable classes, registered with the object factory by name.

namespace korvane {

// Registers every creatable class of this folder and gives the scenes the
// questions and choices that its dialogs answer, since the screens may not
// include it; idempotent. Start-up calls it through the same declaration in
// rules/GameClasses.h, since the rules may not include this folder.
void registerDialogClasses();

} // namespace korvane
