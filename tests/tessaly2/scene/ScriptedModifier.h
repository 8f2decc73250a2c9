#pragma once
// A modifier for tests: logs each update as name + milliseconds, finishes on
// a given update (0: never), can run a hook inside its update and logs its
// destruction as "~name".

#include "scene/GameNode.h"
#include "scene/Modifier.h"

#include <functional>
#include <string>
#include <vector>

namespace korvane::testing {

using Log = std::vector<std::string>;

class ScriptedModifier : public tessaly2::Modifier {
public:
    ScriptedModifier(Log& log, std::string name, int finishOnUpdate = 0, int32_t options = 0)
        : m_log(log), m_label(std::move(name)), m_finishOnUpdate(finishOnUpdate)
    {
        setOptions(options);
    }
    ~ScriptedModifier() override { m_log.push_back("~" + m_label); }

    void update(int32_t elapsedMs) override
    {
        m_log.push_back(m_label + std::to_string(elapsedMs));
        ++m_updates;
        if (m_hook)
            m_hook();
        if (m_finishOnUpdate > 0 && m_updates >= m_finishOnUpdate)
            setFinished();
    }

    void onUpdate(std::function<void()> hook) { m_hook = std::move(hook); }
    int updates() const { return m_updates; }
    const std::string& label() const { return m_label; }

private:
    Log& m_log;
    std::string m_label;
    int m_finishOnUpdate;
    int m_updates = 0;
    std::function<void()> m_hook;
};

// An enclosing group of the tree that is not its root.
class TestGroup : public tessaly2::AnimationGroup {
public:
    void update(int32_t) override { setFinished(); }
};

// The log entries since the last call, joined with blanks; destructions left out.
inline std::string takeUpdates(Log& log)
{
    std::string joined;
    for (const std::string& entry : log) {
        if (entry.starts_with("~"))
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += entry;
    }
    log.clear();
    return joined;
}

inline std::string modifierNames(const tessaly2::GameNode& node)
{
    std::string joined;
    for (const tessaly2::Ref<tessaly2::Modifier>& modifier : node.getModifiers()) {
        if (!joined.empty())
            joined += ' ';
        joined += static_cast<ScriptedModifier*>(modifier.get())->label();
    }
    return joined;
}

} // namespace korvane::testing
