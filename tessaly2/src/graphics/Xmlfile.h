#pragma once
// The Xmlfile resource: a data file read into the value model.
//   <Xmlfile id="HINTS" file="media/properties/hints.xml"/>
// A file that cannot be read gives an empty data file, not an error. The
// payload is the DataFile.

#include "core/DataFile.h"
#include "core/Node.h"
#include "core/Ref.h"
#include "core/Resource.h"

namespace tessaly2 {

class Xmlfile : public Resource {
    TESSALY2_CLASS_INFO
public:
    explicit Xmlfile(const Node& entry);
    static Object* create(Abstract& entry);

    // Loader thread; see Resource::load. Read in the entry's storage mode.
    void load() override;
    Object* getData() override { return m_file.get(); }
    std::string toString() const override;

protected:
    void releasePayload() override { m_file = nullptr; }

private:
    Ref<DataFile> m_file; // guarded by the state lock
};

} // namespace tessaly2
