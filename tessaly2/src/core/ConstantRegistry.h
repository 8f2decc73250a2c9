#pragma once
// The game's named constants and display texts, read from the property files
// at start-up through the object factory: each value element's handler stores
// its value under its id. Filled on the host's thread before the game and
// loader threads run; read afterwards by all of them, so lookups never insert.

#include "core/Node.h"
#include "core/Ref.h"
#include "core/Service.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace tessaly2 {

class ConstantRegistry : public Object, public Service<ConstantRegistry> {
    TESSALY2_CLASS_INFO
public:
    // Makes the process-wide registry, replacing any earlier one. Made and
    // destroyed on the host thread.
    static ConstantRegistry* create();
    using Service::destroy;

    // The object-factory handlers of "Integer" ... "Vector": each stores the
    // entry's converted value under its id in the process-wide registry and
    // creates nothing (null). An entry of another kind stores the fallback.
    static Object* storeInteger(Abstract& entry);
    static Object* storeDouble(Abstract& entry);
    static Object* storeFloat(Abstract& entry);
    static Object* storeBoolean(Abstract& entry);
    static Object* storeString(Abstract& entry);
    static Object* storeText(Abstract& entry);
    static Object* storeNode(Abstract& entry);
    static Object* storeVector(Abstract& entry);

    // A missing key reads as 0, 0.0, false, empty, DUMMY_NODE or DUMMY_VECTOR.
    int32_t getInteger(const std::string& key) const;
    double getDouble(const std::string& key) const;
    float getFloat(const std::string& key) const;
    bool getBoolean(const std::string& key) const;
    std::string getString(const std::string& key) const;
    std::wstring getText(const std::string& key) const;
    Node* getNode(const std::string& key) const;
    Vector* getVector(const std::string& key) const;

    // The String constant "GAME_NAME", cached by the library on the first call
    // that finds it, so that it outlives the registry. It names folders, so a
    // name holding a separator or ".." is refused: the result is then empty
    // and nothing is cached. Any thread.
    static std::string getGameName();
    static void resetGameNameForTesting();

private:
    ConstantRegistry() = default;

    std::unordered_map<std::string, int32_t> m_integers;
    std::unordered_map<std::string, double> m_doubles;
    std::unordered_map<std::string, float> m_floats;
    std::unordered_map<std::string, bool> m_booleans;
    std::unordered_map<std::string, std::string> m_strings;
    std::unordered_map<std::string, std::wstring> m_texts;
    std::unordered_map<std::string, Ref<Node>> m_nodes;
    std::unordered_map<std::string, Ref<Vector>> m_vectors;
};

} // namespace tessaly2
