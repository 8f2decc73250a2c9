#pragma once
// The interface through which scenes, dialogs and components receive mouse
// and keyboard events. Not an Object: components mix it in. Game thread only.

#include "core/Object.h"

#include <cstdint>

namespace tessaly2 {

class InputListener {
public:
    static const ClassInfo kClassInfo;

    virtual const ClassInfo* getClass() const { return &kClassInfo; }
    virtual ~InputListener() = default;

    // Each returns true when the listener consumed the event.
    virtual bool onKeyDown(int32_t key) { return (void)key, false; }
    virtual bool onKeyUp(int32_t key) { return (void)key, false; }
    virtual bool onChar(int32_t code) { return (void)code, false; }
    virtual bool onMouseMove(int32_t x, int32_t y, uint32_t keyFlags) { return (void)x, (void)y, (void)keyFlags, false; }
    virtual bool onLeftButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick)
    {
        return (void)x, (void)y, (void)keyFlags, (void)doubleClick, false;
    }
    virtual bool onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags) { return (void)x, (void)y, (void)keyFlags, false; }
    virtual bool onMiddleButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick)
    {
        return (void)x, (void)y, (void)keyFlags, (void)doubleClick, false;
    }
    virtual bool onMiddleButtonUp(int32_t x, int32_t y, uint32_t keyFlags)
    {
        return (void)x, (void)y, (void)keyFlags, false;
    }
    virtual bool onRightButtonDown(int32_t x, int32_t y, uint32_t keyFlags, bool doubleClick)
    {
        return (void)x, (void)y, (void)keyFlags, (void)doubleClick, false;
    }
    virtual bool onRightButtonUp(int32_t x, int32_t y, uint32_t keyFlags)
    {
        return (void)x, (void)y, (void)keyFlags, false;
    }
    // The listener part's own flag, the one the dispatch reads. A widget
    // whose enabled state is its own (a disabled button still hears a press,
    // to play its disabled sound) overrides the two virtual forms.
    void setListenerEnabled(bool enabled) { m_enabled = enabled; }
    bool isListenerEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled) { setListenerEnabled(enabled); }
    virtual bool isEnabled() const { return isListenerEnabled(); }

private:
    bool m_enabled = true;
};

} // namespace tessaly2
