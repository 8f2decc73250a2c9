/*
 * Keeps each listener at most once in an ordered list of pointers it does not own, and defines
 * baseless class records for both input types.
 */
#include "core/InputHandlerGroup.h"

#include <algorithm>

namespace tessaly2 {

namespace {
const ClassInfo* const kNoBases[] = {nullptr};
}

const ClassInfo InputListener::kClassInfo{kNoBases};
const ClassInfo InputHandlerGroup::kClassInfo{kNoBases};

void InputHandlerGroup::add(InputListener* listener, bool atFront)
{
    if (!listener)
        return;
    // Taken out first, so adding a listener again only moves it.
    remove(listener);
    if (atFront)
        m_members.insert(m_members.begin(), listener);
    else
        m_members.push_back(listener);
}

void InputHandlerGroup::remove(InputListener* listener)
{
    const auto found = std::find(m_members.begin(), m_members.end(), listener);
    if (found != m_members.end())
        m_members.erase(found);
}

} // namespace tessaly2
