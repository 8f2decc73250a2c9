#pragma once
// A number that runs towards a new value over time, the way a score counter
// rolls up: every interval the value takes a step of its kind, the label is
// rewritten, a tick sounds, and once the whole numbers of value and target
// agree the owner hears of it. Registered as "LabelTicker"; the player
// panels, the question dialogs and the level-end dialogs make it from named
// definitions and drive it with setTarget and setValue. Game thread only.
//
// Keys, after the node's: "label" (a nested Label or SpriteLabel made by the
// factory and hung under the ticker), "type" ("value", "tenfold",
// "relative", the default, or "time"), "sound" with "soundsection" (the
// tick), "dot" (digit groups with "TEXT_DECIMAL_SEPARATOR"; off for an empty
// text or "false"), "add" (the step of "value" and "time", taken positive),
// "interval" (ms between steps), "value", "target" (decimal numbers), "param"
// (the rate of "relative", the threshold scale of "tenfold", the running time
// in ms of "time").

#include "screens/NodeCallback.h"

#include "core/Ref.h"
#include "gui/Label.h"
#include "scene/GameNode.h"
#include "sound/SoundSample.h"

#include <cstdint>
#include <string>

namespace korvane {

class LabelTicker : public tessaly2::GameNode {
    TESSALY2_CLASS_INFO
public:
    // The stepping kinds, as "type" names them.
    enum Type : int32_t { Value = 0, Tenfold = 1, Relative = 2, Time = 3 };

    explicit LabelTicker(const tessaly2::Node& data);
    ~LabelTicker() override;

    // The factory's creator for "LabelTicker"; null when memory runs out.
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // Runs towards the new target from where the value stands; the target it
    // already has changes nothing. A "time" ticker arrives after param ms
    // whatever the distance.
    void setTarget(int32_t target);
    // Jumps there without running and writes the label at once.
    void setValue(int32_t value);
    // The frame's step (see the source for the order of its parts).
    void tick(int32_t elapsedMs);
    void update(int32_t elapsedMs) override { tick(elapsedMs); }
    // The value truncated, grouped or plain, between prefix and suffix.
    void updateText();

    double getValue() const { return m_value; }
    double getTarget() const { return m_target; }
    double getAdd() const { return m_add; }
    double getParam() const { return m_param; }
    int32_t getInterval() const { return m_interval; }
    int32_t getType() const { return m_type; }
    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }
    bool isDot() const { return m_dot; }
    tessaly2::Label* getLabel() const { return m_label.get(); }
    // A label of the owner's, which stays where it stands in the tree.
    void setLabel(tessaly2::Label* label) { m_label = label; }
    tessaly2::SoundSample* getSound() const { return m_sound.get(); }
    void setPrefix(const std::wstring& prefix) { m_prefix = prefix; }
    void setSuffix(const std::wstring& suffix) { m_suffix = suffix; }

    // The text of a shown number: grouped by threes with the separator text
    // when `dot`, a minus sign before a negative one.
    static std::wstring formatNumber(int32_t number, bool dot);

    // Called with the ticker as the node in the tick in which it arrives;
    // the owner fills it.
    NodeCallback finished;

private:
    // The "time" step: the distance spread over param ms of intervals.
    void recomputeTimeStep();
    // The step of a "tenfold" ticker at that distance.
    double tenfoldStep(double size) const;

    double m_value = 0.0;
    double m_target = 0.0;
    bool m_changed = true;
    int32_t m_interval = 0;
    int32_t m_elapsed = 0;
    double m_add = 1.0;
    double m_param = 1.0;
    int32_t m_type = Relative;
    tessaly2::Ref<tessaly2::Label> m_label;
    tessaly2::Ref<tessaly2::SoundSample> m_sound;
    bool m_dot = true;
    std::wstring m_prefix;
    std::wstring m_suffix;
};

} // namespace korvane
