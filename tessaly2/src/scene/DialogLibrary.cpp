/*
 * Keeps the elements read from a list of definition files in one tree and builds objects by name
 * from the part of it under the id "dialogs". A new library is loaded before it is installed; load
 * empties the tree and reads the listed files again in order, so on a shared id the later file
 * wins. The lookups and createDialog work on what load left, and describeProblem turns the same
 * state into a message when nothing can be built.
 */
#include "scene/DialogLibrary.h"

#include "core/DataFile.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(DialogLibrary, &Object::kClassInfo);

namespace {

const char* const kDialogsId = "dialogs";

// Null both for a missing id and for a child that is no node, so a plain value that happens to use
// the id is not cast to one.
Node* nodeChild(const Node& parent, const std::string& id)
{
    Abstract* child = parent.getChild(id);
    return child && child->isNode() ? static_cast<Node*>(child) : nullptr;
}

// Every child of `from`, the untyped values too, replacing those of `into`
// by id.
void mergeInto(Node& into, const Node& from)
{
    for (const Ref<Abstract>& child : from.children())
        into.add(child.get());
    for (const auto& [id, child] : from.childrenById()) {
        if (child->isValue() && child->getTypeName().empty())
            into.add(child.get());
    }
}

} // namespace

DialogLibrary* DialogLibrary::create(const std::string& fileName)
{
    Ref<DialogLibrary> library = new DialogLibrary(fileName);
    library->load();
    return install(library.get());
}

DialogLibrary::DialogLibrary(const std::string& fileName) : m_definitions(new Node(std::string(), "root"))
{
    // Only lists the file; nothing is read until load is called.
    addFile(fileName);
}

void DialogLibrary::addFile(const std::string& fileName)
{
    if (!fileName.empty())
        m_fileNames.push_back(fileName);
}

void DialogLibrary::load()
{
    // Emptied together, so that a reload keeps neither a definition since dropped from its file
    // nor a problem since cured.
    m_definitions->clear();
    m_loadProblems.clear();
    m_definitionFiles.clear();
    for (const std::string& name : m_fileNames) {
        Ref<DataFile> file = new DataFile();
        if (!file->loadFile(name)) {
            m_loadProblems.push_back(name + ": " + file->getLoadProblem());
            continue;
        }
        for (const Ref<Abstract>& element : file->children()) {
            // Looked up anew for each element, since the one before may have brought "dialogs" in.
            // If the first file defines x and y and the second y and z, the merge leaves x from
            // the first, y and z from the second.
            Node* dialogs = element->getId() == kDialogsId ? nodeChild(*m_definitions, kDialogsId) : nullptr;
            if (dialogs && element->isNode())
                mergeInto(*dialogs, static_cast<const Node&>(*element));
            else
                m_definitions->add(element.get());
            // Done after both branches, so that the first "dialogs" is noted as well as the merged
            // ones; a later file overwrites the name just as its definition replaced the earlier
            // one.
            if (element->getId() == kDialogsId && element->isNode()) {
                for (const auto& [id, definition] : static_cast<const Node&>(*element).childrenById())
                    m_definitionFiles[id] = name;
            }
        }
    }
}

std::string DialogLibrary::getDefinitionFile(const std::string& name) const
{
    // The map alone is not enough: it also takes the ids of plain values, and its entries stay
    // when a later file replaces "dialogs" with something that is no node.
    const auto found = m_definitionFiles.find(name);
    return found != m_definitionFiles.end() && findDialogDefinition(name) ? found->second : std::string();
}

std::string DialogLibrary::describeProblem(const std::string& name) const
{
    // With files a and b listed, b failing to load and x defined nowhere, the text reads "b: why;
    // no definition x in a, b", where why is the file's own load problem.
    std::string problem;
    const auto add = [&problem](const std::string& part) { problem += (problem.empty() ? "" : "; ") + part; };
    for (const std::string& fileProblem : m_loadProblems)
        add(fileProblem);
    const Node* definition = findDialogDefinition(name);
    if (!definition) {
        std::string files;
        for (const std::string& file : m_fileNames)
            files += (files.empty() ? "" : ", ") + file;
        add("no definition " + name + " in " + (files.empty() ? "no file" : files));
    } else if (!ObjectFactory::hasCreator(definition->getTypeName())) {
        add("the definition " + name + " in " + getDefinitionFile(name) + " names the class " +
            definition->getTypeName() + ", which the game does not know");
    } else {
        // A definition that is there and can be built: whatever went wrong
        // in another file is not this one's problem.
        problem.clear();
    }
    return problem;
}

Object* DialogLibrary::createDialog(const std::string& name) const
{
    Node* definition = findDialogDefinition(name);
    return definition ? ObjectFactory::createObject(*definition) : nullptr;
}

Node* DialogLibrary::findDialogDefinition(const std::string& name) const
{
    const Node* dialogs = nodeChild(*m_definitions, kDialogsId);
    return dialogs ? nodeChild(*dialogs, name) : nullptr;
}

Node* DialogLibrary::findDefinition(const std::string& id) const
{
    return nodeChild(*m_definitions, id);
}

} // namespace tessaly2
