/*
 * Runs a shown number from its current value to a target in steps paced by the frame time.
 * setTarget starts a run, tick gathers the time, moves the value, rewrites the label, plays the
 * sound and reports the arrival; setValue moves value and target together, so that no run follows.
 * The changed flag asks for one rewriting of the label even when nothing moves, which is how a new
 * ticker shows its first number.
 */
#include "screens/LabelTicker.h"

#include "core/Node.h"
#include "core/ObjectFactory.h"
#include "core/TextConvert.h"
#include "core/Value.h"
#include "gui/Label.h"
#include "sound/SoundSample.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(LabelTicker, &tessaly2::GameNode::kClassInfo);

namespace {

// The position in this list is stored as the type, so the order must follow the Type enumeration.
constexpr std::array<const char*, 4> kTypeNames = {"value", "tenfold", "relative", "time"};
// Largest first, because tenfoldStep takes the first step that fits.
constexpr std::array<double, 5> kTenfoldSteps = {100000.0, 10000.0, 1000.0, 100.0, 10.0};

// Truncated towards zero and held to the 32-bit range, so that a number from
// the data beyond it never reaches an undefined conversion.
int32_t wholePart(double number)
{
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    // Tested first, since fmin and fmax pass over a NaN and return the other operand: it would
    // come out as the highest number.
    if (std::isnan(number))
        return 0;
    return static_cast<int32_t>(std::trunc(std::fmax(kLow, std::fmin(kHigh, number))));
}

} // namespace

tessaly2::Object* LabelTicker::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<LabelTicker>(entry);
}

LabelTicker::LabelTicker(const tessaly2::Node& data) : GameNode(data)
{
    if (tessaly2::Abstract* labelData = data.getChild("label")) {
        if (tessaly2::Label* made = tessaly2::ObjectFactory::createObjectOfKind<tessaly2::Label>(*labelData)) {
            m_label = made;
            addChild(made);
        }
    }
    const int32_t type = data.getChoice("type", kTypeNames);
    if (type >= 0)
        m_type = type;
    if (data.hasChild("sound"))
        m_sound = tessaly2::SoundSample::find(data.getValue("sound")->toString(),
                                              data.getValue("soundsection")->toString());
    if (data.hasChild("dot"))
        m_dot = data.getValue("dot")->toBool();

    // The sign is dropped because tick takes the direction from the distance.
    if (data.hasChild("add"))
        m_add = std::fabs(static_cast<double>(data.getValue("add")->toBoundedInt()));
    if (data.hasChild("interval"))
        m_interval = data.getValue("interval")->toBoundedInt();
    // In the C locale, whatever the process has set (the value model's reading).
    if (data.hasChild("value"))
        m_value = data.getValue("value")->toBoundedDouble();
    if (data.hasChild("target"))
        m_target = data.getValue("target")->toBoundedDouble();
    if (data.hasChild("param"))
        m_param = data.getValue("param")->toBoundedInt();
    m_elapsed = 0;
}

LabelTicker::~LabelTicker() = default;

void LabelTicker::recomputeTimeStep()
{
    if (m_type != Time)
        return;
    // A running time of nothing would divide by zero: such a ticker gets
    // there in one step.
    const double distance = std::fabs(m_target - m_value);
    // A distance of 500 with an interval of 20 and a param of 1000 gives steps of 10: 50 steps, or
    // 1000 ms.
    m_add = m_param > 0.0 ? distance * m_interval / m_param : distance;
}

void LabelTicker::setTarget(int32_t target)
{
    if (static_cast<double>(target) == m_target)
        return;
    m_target = target;
    // tick adds to this clock even while the ticker rests. Without the reset the idle time would
    // be spent at once, as a burst of steps towards the new target.
    m_elapsed = 0;
    recomputeTimeStep();
}

void LabelTicker::setValue(int32_t value)
{
    // The target moves along with the value; otherwise the next tick would run back towards the
    // old one.
    if (static_cast<double>(value) != m_target) {
        m_target = value;
        m_elapsed = 0;
        recomputeTimeStep();
    }
    if (static_cast<double>(value) != m_value) {
        m_value = value;
        m_changed = true;
        m_elapsed = 0;
    }
    recomputeTimeStep();
    if (m_label)
        updateText();
}

double LabelTicker::tenfoldStep(double size) const
{
    for (const double step : kTenfoldSteps) {
        // With a param of 1 a distance of 2345 steps by 1000; with a param of 5 it needs 5000 for
        // that and steps by 100.
        if (size >= m_param * step)
            return step;
    }
    return 1.0;
}

void LabelTicker::tick(int32_t elapsedMs)
{
    m_elapsed += elapsedMs;
    // Distance, direction and size are taken once, before the value moves, and hold for the whole
    // tick, also when several steps are caught up.
    const double distance = m_target - m_value;
    const bool moving = distance != 0.0;
    if (!moving && !m_changed)
        return;
    const bool negative = distance < 0.0;
    const double size = std::fabs(distance);
    // This kind moves in each frame, before the interval is tested, by a share of the distance
    // left: 50 ms at a param of 2 cover a tenth, 10 of 100. The interval only paces its label,
    // sound and arrival.
    if (m_type == Relative)
        m_value += elapsedMs * m_param * distance * 0.001;
    // An interval of nothing would never use the time up: it counts as 1 ms.
    const int32_t interval = m_interval > 0 ? m_interval : 1;
    if (m_elapsed < interval)
        return;
    // A long frame takes several steps: 70 ms at an interval of 20 make three and leave 10 for the
    // next tick.
    while (m_elapsed >= interval) {
        m_elapsed -= interval;
        double step = 0.0;
        if (m_type == Value || m_type == Time)
            step = m_add;
        else if (m_type == Tenfold)
            step = tenfoldStep(size);
        m_value += negative ? -step : step;
        const double rest = m_target - m_value;
        // Less than 1 away or past the target counts as there: 95 plus 10 towards 100 gives 105
        // and is set to 100. Further steps of the same tick, and those of a ticker at rest,
        // overshoot and are set back the same way.
        if (std::fabs(rest) < 1.0 || (rest < 0.0) != negative)
            m_value = m_target;
    }
    if (m_label)
        updateText();
    // At rest the pass was only for the label: no sound and no second report.
    if (!moving)
        return;
    if (m_sound)
        m_sound->play(255, 128, false);
    // Last in the tick, so that a handler may call setTarget or setValue without anything here
    // overwriting the new run.
    if (wholePart(m_value) == wholePart(m_target))
        finished.invoke(this);
}

std::wstring LabelTicker::formatNumber(int32_t number, bool dot)
{
    if (!dot)
        return tessaly2::intToWideString(number);
    // The grouping takes unsigned numbers: the sign goes before the groups.
    const uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    // The magnitude is formed in unsigned arithmetic, so that the lowest number works too:
    // -2147483648 gives 2147483648, where a signed negation would overflow.
    return (number < 0 ? L"-" : L"") + tessaly2::formatGroupedNumber(magnitude, "TEXT_DECIMAL_SEPARATOR");
}

void LabelTicker::updateText()
{
    if (m_label)
        m_label->setText(m_prefix + formatNumber(wholePart(m_value), m_dot) + m_suffix);
    m_changed = false;
}

} // namespace korvane
