#pragma once
// One person's profile: a name, and whatever the game's subclass keeps with
// it. Every profile is one record of the players list file (PlayerProfiles).

#include "core/Node.h"

#include <cstddef>
#include <string>

namespace tessaly2 {

class Player : public Object {
    TESSALY2_CLASS_INFO
public:
    // Longer names read from a record are cut to this many characters (one
    // byte each, as TextConvert maps them): far more than anyone types, and
    // short enough to stay a file name when every character is escaped to
    // three, with room for the extension.
    static constexpr size_t kMaxNameLength = 64;

    explicit Player(const std::string& name);
    // The name from the record's "name" (empty when missing), cut to
    // kMaxNameLength characters.
    explicit Player(const Node& record);

    // Adds the untyped "name" (the record element's attribute). Subclasses
    // call it first and add their own keys.
    virtual void save(Node& record);
    // The per-player file's node; the base stores nothing there, and the file
    // is only written when something is.
    virtual void saveToPlayerFile(Node& node);
    virtual void loadFromPlayerFile(const Node& node);
    // The element name of the record, which is the name the class registers
    // its creator under, so that reading the list makes the same class.
    virtual std::string getRecordType() const { return "Player"; }

    const std::string& getName() const { return m_name; }

protected:
    std::string m_name;
};

} // namespace tessaly2
