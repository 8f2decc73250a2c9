#include "core/TaskManager.h"

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(TaskManager);

TaskManager::~TaskManager()
{
    // Each task gets stop() once, in list order.
    while (!m_tasks.empty())
        remove(m_tasks.front().get());
}

void TaskManager::add(Task* task)
{
    if (!task)
        return;
    m_tasks.emplace_back(task);
    task->m_registered = true;
}

void TaskManager::addAtFront(Task* task)
{
    if (!task)
        return;
    m_tasks.emplace(m_tasks.begin(), task);
    task->m_registered = true;
    if (m_walking)
        ++m_cursor;
}

void TaskManager::remove(Task* task)
{
    if (!task)
        return;
    const Ref<Task> keepAlive(task);
    task->m_registered = false;
    task->stop();
    for (size_t i = m_tasks.size(); i-- > 0;) {
        if (m_tasks[i].get() != task)
            continue;
        m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(i));
        // Entries at or before the cursor shift down: keep the cursor on the
        // entry that comes next, so the walk neither skips nor repeats one.
        if (m_walking && static_cast<std::ptrdiff_t>(i) <= m_cursor)
            --m_cursor;
    }
}

void TaskManager::run(uint32_t elapsedMs)
{
    if (m_walking)
        return; // a task running its own manager again would re-enter the walk
    m_walking = true;
    for (m_cursor = 0; m_cursor < static_cast<std::ptrdiff_t>(m_tasks.size()); ++m_cursor) {
        const Ref<Task> task = m_tasks[static_cast<size_t>(m_cursor)];
        if (!task->m_active)
            continue;
        if (!task->m_started) {
            task->m_started = true;
            task->start();
        }
        task->update(elapsedMs);
    }
    m_walking = false;
}

} // namespace tessaly2
