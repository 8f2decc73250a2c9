#pragma once
// The definitions of every dialog, scene and transition, read from the
// dialog definition files, and the objects built from them by name. The
// files' top-level elements are kept by id; the one with the id "dialogs"
// holds the definitions that createDialog builds, each an element named by
// the registered class to build. Made and released on the host thread at
// start-up and teardown; used on the game thread between them.

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/Ref.h"
#include "core/Service.h"

#include <map>
#include <string>
#include <vector>

namespace tessaly2 {

class DialogLibrary : public Object, public Service<DialogLibrary> {
    TESSALY2_CLASS_INFO
public:
    // Makes the process-wide library on the file (on none when the name is
    // empty) and loads it, replacing any earlier library.
    static DialogLibrary* create(const std::string& fileName);
    using Service::destroy;

    // Read after the files listed before it, at the next load.
    void addFile(const std::string& fileName);
    const std::vector<std::string>& getFileNames() const { return m_fileNames; }
    // Reads the listed files anew, in order. A later file's "dialogs" adds
    // to the earlier ones definition by definition, replacing those of the
    // same id; any other element replaces the earlier one of its id whole.
    // A missing or unreadable file adds nothing. Objects built before keep
    // the definitions they were built from.
    void load();

    // A new object (count 0) from the definition of that name inside
    // "dialogs"; null when there is no such definition or its element names
    // no creator, and callers go on without it.
    Object* createDialog(const std::string& name) const;
    // As createDialog, and null for an object that is not a T.
    template <typename T>
    T* createDialogOfKind(const std::string& name) const;

    // The definition inside "dialogs" (a scene reads its own), or null.
    Node* findDialogDefinition(const std::string& name) const;
    // The file that the definition inside "dialogs" came from; empty for none.
    std::string getDefinitionFile(const std::string& name) const;
    // Why createDialog makes nothing for the name, for a message to whoever
    // runs the game: each file that did not load, and why, then the name's
    // definition missing or naming a class that nothing makes. Empty when a
    // creator would be called.
    std::string describeProblem(const std::string& name) const;
    // A top-level element (a dialog's "painterid" names one), or null.
    Node* findDefinition(const std::string& id) const;

private:
    explicit DialogLibrary(const std::string& fileName);

    std::vector<std::string> m_fileNames;
    Ref<Node> m_definitions;
    // Filled by load: "file: why" for each file that did not load, and the
    // file each definition inside "dialogs" came from.
    std::vector<std::string> m_loadProblems;
    std::map<std::string, std::string> m_definitionFiles;
};

template <typename T>
T* DialogLibrary::createDialogOfKind(const std::string& name) const
{
    Node* definition = findDialogDefinition(name);
    return definition ? ObjectFactory::createObjectOfKind<T>(*definition) : nullptr;
}

} // namespace tessaly2
