#pragma once
// A resource whose payload is there without a load, for tests that hand a
// section images (or a payload of another kind) made in memory.

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Resource.h"

#include <string>

namespace korvane::testing {

class PresetResource : public tessaly2::Resource {
public:
    explicit PresetResource(tessaly2::Object* payload) : Resource(std::string("preset")), m_payload(payload) {}
    void load() override {}
    tessaly2::Object* getData() override { return m_payload.get(); }

private:
    tessaly2::Ref<tessaly2::Object> m_payload;
};

} // namespace korvane::testing
