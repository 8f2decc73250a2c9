#pragma once
// Cross-fades the incoming picture over the outgoing one, which stays at
// full alpha below. Key: "time" (ms, 1000).

#include "scene/Transition.h"

namespace tessaly2 {

class AlphaTransition : public Transition {
    TESSALY2_CLASS_INFO
public:
    AlphaTransition();
    explicit AlphaTransition(const Node& data);

    static Object* create(Abstract& entry);

    Sprite* getSourcePicture() const { return m_sourcePicture; }
    Sprite* getTargetPicture() const { return m_targetPicture; }
    int32_t getTime() const { return m_time; }

protected:
    void start() override;

private:
    // Held by the root layer.
    Sprite* m_sourcePicture = nullptr;
    Sprite* m_targetPicture = nullptr;
    int32_t m_time = 1000;
};

} // namespace tessaly2
