#pragma once
// Fades the outgoing picture to a colour, waits there (with "wait") until
// the loader has finished the requested sections, then shows the target and
// fades from the colour into its picture. Keys: "time" (ms a half, 1000),
// "wait" (true), "color" (0x00RRGGBB, 0).

#include "scene/Transition.h"

namespace tessaly2 {

class FadeBlackTransition : public Transition {
    TESSALY2_CLASS_INFO
public:
    FadeBlackTransition();
    explicit FadeBlackTransition(const Node& data);

    static Object* create(Abstract& entry);

    // Waits in the middle phase; starts the second half once it may.
    void update(int32_t elapsedMs) override;

    enum Phase : int32_t { FadingOut = 0, ColorReached = 1, FadingIn = 2 };
    int32_t getPhase() const { return m_phase; }
    Sprite* getSourcePicture() const { return m_sourcePicture; }
    Sprite* getTargetPicture() const { return m_targetPicture; }
    Sprite* getColorSheet() const { return m_colorSheet; }
    uint32_t getColor() const { return m_color; }
    int32_t getTime() const { return m_time; }
    bool getWait() const { return m_wait; }

protected:
    void start() override;

private:
    void makePictures();
    void startSecondHalf();

    // Held by the root layer.
    Sprite* m_sourcePicture = nullptr;
    Sprite* m_targetPicture = nullptr;
    Sprite* m_colorSheet = nullptr;
    bool m_wait = true;
    int32_t m_time = 1000;
    int32_t m_phase = FadingOut;
    uint32_t m_color = 0;
};

} // namespace tessaly2
