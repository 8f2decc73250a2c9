#include "core/DataFile.h"

#include "core/ConstantRegistry.h"
#include "core/DataBuffer.h"
#include "core/Files.h"
#include "core/Scrambler.h"
#include "core/TextConvert.h"

#include <tinyxml.h>

#include <array>
#include <mutex>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(DataFile, &Node::classInfo);

namespace {

const std::array<const char*, 6> valueNames = {"Integer", "Double", "Float", "Boolean", "String", "Text"};

bool isValueName(const std::string& name)
{
    for (const char* valueName : valueNames) {
        if (name == valueName)
            return true;
    }
    return false;
}

// TinyXML's white-space condensing is one process-wide switch. Setting it
// before each parse would race with parses on other threads, so it is set
// once, before the first.
void prepareParser()
{
    static std::once_flag once;
    std::call_once(once, [] { TiXmlBase::SetCondenseWhiteSpace(true); });
}

// Finds the file in its storage mode, reads it whole and parses it.
bool readDocument(const std::string& name, StorageMode mode, TiXmlDocument& document)
{
    prepareParser();
    DataBuffer buffer;
    if (MediaArchive::readFile(name, buffer, mode) != 0)
        return false;
    document.Parse(buffer.text());
    return !document.Error();
}

const TiXmlText* firstText(const TiXmlElement& element)
{
    for (const TiXmlNode* child = element.FirstChild(); child; child = child->NextSibling()) {
        if (const TiXmlText* text = child->ToText())
            return text;
    }
    return nullptr;
}

} // namespace

DataFile::DataFile(const std::string& fileName) : Node(std::string(), "root")
{
    if (!fileName.empty())
        m_fileList.push_back(fileName);
}

void DataFile::load()
{
    const std::vector<std::string> names = m_fileList;
    for (const std::string& name : names)
        loadFile(name);
}

bool DataFile::loadFile(const std::string& name)
{
    TiXmlDocument document;
    if (!readDocument(name, m_storageMode, document))
        return false;
    // The root element's own attributes and text are not data.
    for (const TiXmlElement* top = document.FirstChildElement(); top; top = top->NextSiblingElement()) {
        for (const TiXmlElement* child = top->FirstChildElement(); child; child = child->NextSiblingElement())
            add(convertElement(*child).get());
    }
    return true;
}

bool DataFile::canLoad(const std::string& name) const
{
    TiXmlDocument document;
    return readDocument(name, m_storageMode, document);
}

Ref<Abstract> DataFile::convertElement(const TiXmlElement& element)
{
    const char* idAttribute = element.Attribute("id");
    const std::string id = idAttribute ? idAttribute : "";
    const std::string& name = element.ValueStr();

    if (name == "Vector") {
        Ref<Vector> vector = new Vector(id);
        for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
            vector->add(convertElement(*child).get());
        return vector;
    }

    if (isValueName(name)) {
        Ref<Value> value = Value::typed(id, name, std::string());
        for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) {
            if (std::string(attribute->Name()) == "value")
                value->setString(attribute->ValueStr());
        }
        if (const TiXmlText* text = firstText(element))
            value->setString(text->ValueStr());
        return value;
    }

    Ref<Node> node = new Node(id, name);
    // A template's entries come first, so that whatever the element itself
    // says replaces them. They are shared with the template, not copied.
    const char* setup = element.Attribute("setup");
    if (setup && *setup) {
        if (const ConstantRegistry* registry = ConstantRegistry::instance()) {
            const Node* templateNode = registry->getNode(setup);
            if (templateNode != &DUMMY_NODE) {
                const Node::IdMap entries = templateNode->childrenById();
                for (const auto& [entryId, entry] : entries)
                    node->add(entry.get());
            }
        }
    }
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next()) {
        const std::string attributeName = attribute->Name();
        if (attributeName != "id")
            node->add(new Value(attributeName, attribute->ValueStr(), true));
    }
    if (const TiXmlText* text = firstText(element))
        node->add(new Value("value", toWideString(text->ValueStr())));
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        node->add(convertElement(*child).get());
    return node;
}

bool DataFile::save()
{
    prepareParser();
    TiXmlDocument document;
    writeElement(*this, document, false);
    TiXmlPrinter printer;
    document.Accept(&printer);
    std::string bytes = printer.Str();

    // Scrambled in memory, so that the clear text never reaches the disk.
    const StorageMode mode = effectiveStorageMode(m_storageMode);
    if (mode == STORAGE_SCRAMBLED_FILE || mode == STORAGE_SCRAMBLED_ARCHIVE)
        descrambleBuffer(bytes.data(), bytes.size());
    const std::string name = addScrambleSuffix(m_storageMode, normalizePath(m_path));
    if (!writeFileReplacing(name, bytes.data(), bytes.size()))
        return false;
    grantEveryoneAccess(name);
    return true;
}

void DataFile::writeElement(const Abstract& entry, TiXmlNode& parent, bool parentIsNode)
{
    const Value* value = entry.isValue() ? static_cast<const Value*>(&entry) : nullptr;
    if (value && value->getTypeName().empty() && parentIsNode) {
        if (TiXmlElement* element = parent.ToElement())
            element->SetAttribute(value->getId(), value->toString());
        return;
    }

    // An entry without an element name is written as what reads back the
    // same, rather than as an element no parser accepts.
    std::string name = entry.getTypeName();
    if (name.empty())
        name = value ? "String" : entry.isVector() ? "Vector" : "Node";
    TiXmlElement* element = parent.LinkEndChild(new TiXmlElement(name))->ToElement();
    if (!entry.getId().empty())
        element->SetAttribute("id", entry.getId());

    if (value) {
        element->SetAttribute("value", value->toString());
    } else if (entry.isNode()) {
        const Node& node = static_cast<const Node&>(entry);
        for (const auto& [id, child] : node.childrenById()) {
            if (child->isValue() && child->getTypeName().empty())
                writeElement(*child, *element, true);
        }
        // The typed children in the order they were read.
        for (const Ref<Abstract>& child : node.children())
            writeElement(*child, *element, true);
    } else if (entry.isVector()) {
        for (const Ref<Abstract>& child : static_cast<const Vector&>(entry).children())
            writeElement(*child, *element, false);
    }
}

} // namespace tessaly2
