#pragma once
// The dialogs' creatable classes, registered with the object factory by name.

namespace korvane {

// Registers every creatable class of this folder; idempotent. Start-up calls
// it through the same declaration in rules/GameClasses.h, since the rules
// may not include this folder.
void registerDialogClasses();

} // namespace korvane
