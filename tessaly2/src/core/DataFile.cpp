#include "core/DataFile.h"

#include "core/ConstantRegistry.h"
#include "core/DataBuffer.h"
#include "core/Files.h"
#include "core/Scrambler.h"
#include "core/TextConvert.h"

#include <tinyxml.h>

#include <array>
#include <cctype>
#include <cstring>
#include <mutex>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(DataFile, &Node::kClassInfo);

namespace {

const std::array<const char*, 6> kValueNames = {"Integer", "Double", "Float", "Boolean", "String", "Text"};

bool isValueName(const std::string& name)
{
    for (const char* valueName : kValueNames) {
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

// The nesting scan below reads the bytes the way the XML parser does (in its
// byte-per-character mode), so that no construct hides an end tag from one
// and not the other. Where the parser would stop at an error the scan stops
// too: nothing after that point is parsed.
bool isXmlSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r';
}

// The parser takes every byte from 127 up as a letter.
bool isNameStart(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalpha(byte) || c == '_';
}

bool isNameChar(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 127 || std::isalnum(byte) || c == '_' || c == '-' || c == '.' || c == ':';
}

bool startsWith(const char* p, const char* prefix, bool ignoreCase)
{
    for (; *prefix; ++p, ++prefix) {
        const int a = static_cast<unsigned char>(*p);
        const int b = static_cast<unsigned char>(*prefix);
        if (!a || (ignoreCase ? std::tolower(a) != std::tolower(b) : a != b))
            return false;
    }
    return true;
}

const char* skipSpace(const char* p)
{
    while (*p && isXmlSpace(*p))
        ++p;
    return p;
}

// A numeric character reference reaches to the next ';' whatever lies
// between (the parser either skips that far or stops with an error).
const char* skipReference(const char* p)
{
    if (p[1] != '#' || !p[2])
        return p + 1;
    const char* end = std::strchr(p + 2, ';');
    return end ? end + 1 : nullptr;
}

// Text up to `stop`, references skipped; at `stop`, or null at the end.
const char* skipText(const char* p, char stop)
{
    while (p && *p && *p != stop)
        p = *p == '&' ? skipReference(p) : p + 1;
    return p && *p ? p : nullptr;
}

// After the name of a declaration's attribute: '=', then a quoted or bare
// value. Past the value, or null where the parser fails.
const char* skipDeclarationAttribute(const char* p)
{
    while (*p && isNameChar(*p))
        ++p;
    p = skipSpace(p);
    if (*p != '=')
        return nullptr;
    p = skipSpace(p + 1);
    if (*p == '"' || *p == '\'') {
        const char* close = skipText(p + 1, *p);
        return close ? close + 1 : nullptr;
    }
    for (; *p && !isXmlSpace(*p) && *p != '/' && *p != '>'; ++p) {
        if (*p == '"' || *p == '\'')
            return nullptr;
    }
    return p;
}

// After "<?xml": only the three attributes the parser knows are read as
// attributes (their quoted values may hold a '>'); anything else is skipped
// up to white space or the closing '>'.
const char* skipDeclaration(const char* p)
{
    while (p && *p) {
        if (*p == '>')
            return p + 1;
        p = skipSpace(p);
        if (startsWith(p, "version", true) || startsWith(p, "encoding", true) || startsWith(p, "standalone", true)) {
            p = skipDeclarationAttribute(p);
        } else {
            while (*p && *p != '>' && !isXmlSpace(*p))
                ++p;
        }
    }
    return nullptr;
}

// An element's start tag after its '<': past the '>', and whether it was
// "/>". Quotes are only ever attribute values in a tag that parses.
const char* skipStartTag(const char* p, bool& empty)
{
    for (; *p; ++p) {
        if (*p == '"' || *p == '\'') {
            p = skipText(p + 1, *p);
            if (!p)
                return nullptr;
        } else if (*p == '>') {
            empty = p[-1] == '/';
            return p + 1;
        }
    }
    return nullptr;
}

const char* skipPast(const char* p, const char* end)
{
    const char* at = std::strstr(p, end);
    return at ? at + std::strlen(end) : nullptr;
}

// True unless the document nests elements deeper than `limit` before the
// parser would stop. Linear in the length.
bool nestsWithin(const char* p, int32_t limit)
{
    int32_t depth = 0;
    while (p && *p) {
        if (*p != '<') {
            p = skipText(p, '<');
        } else if (depth > 0 && p[1] == '/') {
            p = skipPast(p, ">");
            --depth;
        } else if (startsWith(p, "<?xml", true)) {
            p = skipDeclaration(p + 5);
        } else if (startsWith(p, "<!--", false)) {
            p = skipPast(p + 4, "-->");
        } else if (startsWith(p, "<![CDATA[", false)) {
            p = skipPast(p + 9, "]]>");
        } else if (isNameStart(p[1])) {
            bool empty = false;
            p = skipStartTag(p + 1, empty);
            if (p && !empty && ++depth > limit)
                return false;
        } else {
            p = skipPast(p, ">"); // what the parser keeps as unknown
        }
    }
    return true;
}

// Finds the file in its storage mode, reads it whole and parses it; on
// failure `problem` says why.
bool readDocument(const std::string& name, StorageMode mode, TiXmlDocument& document, std::string& problem)
{
    prepareParser();
    DataBuffer buffer;
    if (MediaArchive::readFile(name, buffer, mode) != 0) {
        problem = "it is missing, empty or cannot be read";
        return false;
    }
    // Both the parser and the walk recurse once a level.
    if (!nestsWithin(buffer.text(), DataFile::kMaxNesting)) {
        problem = "it nests deeper than " + std::to_string(DataFile::kMaxNesting) + " levels";
        return false;
    }
    // Texts are Latin-1: one byte a character, whatever the file declares.
    document.Parse(buffer.text(), nullptr, TIXML_ENCODING_LEGACY);
    if (document.Error()) {
        problem = "it is no well-formed XML (line " + std::to_string(document.ErrorRow()) + ", column " +
                  std::to_string(document.ErrorCol()) + ": " + document.ErrorDesc() + ")";
        return false;
    }
    problem.clear();
    return true;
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
    if (!readDocument(name, m_storageMode, document, m_loadProblem))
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
    std::string problem;
    return readDocument(name, m_storageMode, document, problem);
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
    if (mode == kStorageScrambledFile || mode == kStorageScrambledArchive)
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
