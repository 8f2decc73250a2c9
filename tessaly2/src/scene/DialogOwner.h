#pragma once
// What a dialog needs of the scene that caches it: the cached dialog of a
// name, closing it, and forgetting it. The scene implements it; a dialog
// reaches it through its owner link, which the scene sets when it caches the
// dialog and clears when it lets go of it. Game thread only.

#include <string>

namespace tessaly2 {

class Dialog;

class DialogOwner {
public:
    // The dialog cached under the name, or null.
    virtual Dialog* findCachedDialog(const std::string& name) const = 0;
    // Hides the dialog, marks it removed and takes its input group off the
    // owner's input manager; it stays cached.
    virtual void closeDialog(Dialog* dialog) = 0;
    // Erases the cache entry of the name, releasing the owner's reference.
    virtual void forgetCachedDialog(const std::string& name) = 0;

protected:
    ~DialogOwner() = default;
};

} // namespace tessaly2
