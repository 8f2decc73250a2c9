#include "scene/DialogLibrary.h"

#include "core/DataFile.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(DialogLibrary, &Object::kClassInfo);

namespace {

const char* const kDialogsId = "dialogs";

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
    addFile(fileName);
}

void DialogLibrary::addFile(const std::string& fileName)
{
    if (!fileName.empty())
        m_fileNames.push_back(fileName);
}

void DialogLibrary::load()
{
    m_definitions->clear();
    for (const std::string& name : m_fileNames) {
        Ref<DataFile> file = new DataFile();
        if (!file->loadFile(name))
            continue;
        for (const Ref<Abstract>& element : file->children()) {
            Node* dialogs = element->getId() == kDialogsId ? nodeChild(*m_definitions, kDialogsId) : nullptr;
            if (dialogs && element->isNode())
                mergeInto(*dialogs, static_cast<const Node&>(*element));
            else
                m_definitions->add(element.get());
        }
    }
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
