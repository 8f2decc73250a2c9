#pragma once
// An XML file read into a value-model Node, and written back. The single
// reader and writer of every XML file of the system. Element names choose the
// entry: "Vector" a list, the six value names a Value, anything else a Node
// whose other attributes become untyped values. Texts are Latin-1: each byte
// becomes one character 0..255.
//
// A data file is read and written on the thread that owns it; several data
// files may parse at once on different threads.

#include "core/MediaArchive.h"
#include "core/Node.h"

#include <string>
#include <vector>

class TiXmlElement;
class TiXmlNode;

namespace tessaly2 {

class DataFile : public Node {
    TESSALY2_CLASS_INFO
public:
    // The name, when not empty, goes on the file list.
    explicit DataFile(const std::string& fileName = std::string());

    // The deepest element nesting read; a document nested deeper is refused
    // before it is parsed. No file of the game comes near it, and both the
    // parser and the reader recurse once a level, so a crafted file would
    // otherwise overflow the stack.
    static constexpr int32_t kMaxNesting = 256;

    // Reads every file of the list in order; a later entry replaces an
    // earlier one of the same id. Missing or unparsable files add nothing.
    void load();
    // Reads one file in the effective storage mode; false (nothing added)
    // when it cannot be found, read or parsed, or nests too deep.
    bool loadFile(const std::string& name);
    // Why the last loadFile failed ("it is no well-formed XML (line 3, ...)"),
    // for a message that names the file; empty after one that succeeded.
    const std::string& getLoadProblem() const { return m_loadProblem; }
    // Finds, reads and parses like loadFile, and adds nothing.
    bool canLoad(const std::string& name) const;
    // Writes this node to the path (".!" appended and the bytes scrambled in
    // the scrambled modes) through a temporary file renamed over the old one:
    // the old file or the whole new one is there whatever happens. False when
    // the file could not be written.
    bool save();

    // One entry below an XML parent: an untyped value under a node becomes an
    // attribute, anything else an element named by its typeName.
    virtual void writeElement(const Abstract& entry, TiXmlNode& parent, bool parentIsNode);

    std::vector<std::string>& fileList() { return m_fileList; }
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }
    StorageMode getStorageMode() const { return m_storageMode; }
    void setStorageMode(StorageMode mode) { m_storageMode = mode; }

private:
    // The entry an element stands for, with everything below it.
    static Ref<Abstract> convertElement(const TiXmlElement& element);

    std::vector<std::string> m_fileList;
    std::string m_path;
    std::string m_loadProblem;
    StorageMode m_storageMode = kStorageDefault;
};

} // namespace tessaly2
