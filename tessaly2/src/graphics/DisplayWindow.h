#pragma once
// The one display of the process: the game's window (the host's), the
// window-message listeners and, once per frame as a task, presenting.

#include "core/InputManager.h"
#include "core/MessageListenerList.h"
#include "core/Ref.h"
#include "core/Task.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace tessaly2 {

class HostWindow;

// Notifications sent to the message listeners.
constexpr uint32_t NOTIFY_SCREEN_MODE_CHANGED = 0xAF00FA00u;
constexpr uint32_t NOTIFY_FOCUS_LOST = 0xAF00FA01u;
constexpr uint32_t NOTIFY_FOCUS_REGAINED = 0xAF00FA02u;

class DisplayWindow : public Task, public InputArea {
    TESSALY2_CLASS_INFO
public:
    ~DisplayWindow() override;

    // The process-wide display; null before creation and after release.
    static DisplayWindow* instance() { return s_instance; }
    // Drops the process-wide reference and clears the pointer.
    static void destroyInstance();

    void update(uint32_t elapsedMs) override;

    virtual bool create();
    virtual void present();
    // Lets go of the window and everything drawn into it.
    virtual void releaseDisplay();

    HostWindow* getHwnd() const { return m_window; }
    void setHwnd(HostWindow* window) { m_window = window; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    virtual void setWidth(int32_t width) { m_width = width; }
    int32_t getWidth() const { return m_width; }
    virtual void setHeight(int32_t height) { m_height = height; }
    int32_t getHeight() const { return m_height; }
    void setSize(int32_t width, int32_t height)
    {
        setWidth(width);
        setHeight(height);
    }
    bool isFocused() const { return m_focused; }

    MessageListenerList* getMessageListeners() { return m_listeners.get(); }

    // Chooses the cursor; a shape that is already in force is not set again.
    void setCursorShape(int32_t shape);
    int32_t getCursorShape() const { return m_cursorShape; }

    // The first reader of every window message: the listeners first, then
    // the display's own handling. Host thread.
    virtual intptr_t windowProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

    bool hasInputFocus() const override { return m_focused; }
    bool getInputCursor(int32_t& x, int32_t& y) const override;
    int32_t getInputWidth() const override { return m_width; }
    int32_t getInputHeight() const override { return m_height; }

protected:
    DisplayWindow();
    void createListenerList();

    static DisplayWindow* s_instance;

private:
    HostWindow* m_window = nullptr; // the host's; not owned
    Ref<MessageListenerList> m_listeners;
    std::string m_name = "Vantu";
    int32_t m_width = 640;
    int32_t m_height = 480;
    int32_t m_cursorShape = -1;
    // Written by the window procedure, read by the game thread.
    std::atomic<bool> m_focused{true};
};

} // namespace tessaly2
