#pragma once
// An ordered list of tasks run once per frame. Game thread only.

#include "core/Ref.h"
#include "core/Task.h"

#include <cstddef>
#include <vector>

namespace tessaly2 {

class TaskManager : public Object {
    TESSALY2_CLASS_INFO
public:
    ~TaskManager() override;

    void add(Task* task);
    // Puts the task before every other, for the one that must run first in
    // each frame (the scene manager draws before the display presents).
    // Added during a walk, it first runs in the next pass.
    void addAtFront(Task* task);
    void remove(Task* task);
    // Runs every active task in list order. Tasks may add or remove tasks,
    // themselves included, while the walk runs: an added task runs in the
    // same pass, a removed one gets no further call.
    void run(uint32_t elapsedMs);

    size_t size() const { return m_tasks.size(); }
    // In running order.
    const std::vector<Ref<Task>>& tasks() const { return m_tasks; }

private:
    std::vector<Ref<Task>> m_tasks;
    // Index of the entry being run, kept in step with removals while a walk
    // is in progress (-1 once the first entry removed itself).
    std::ptrdiff_t m_cursor = 0;
    bool m_walking = false;
};

} // namespace tessaly2
