/*
 * Gives a player its defaults, overlays what a stored record holds, and writes the whole back.
 * Both constructors start from the defaults, so a key absent from the record keeps its default
 * value. Reading and saving share the same key names and list order, so a change to one side needs
 * the same change on the other. The hint setters also reach into the running hint manager, so that
 * a hint switched back on can come due again.
 */
#include "rules/KorvanePlayer.h"

#include "platform/Clock.h"
#include "rules/HintManager.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace korvane {

using namespace tessaly2;

TESSALY2_DEFINE_CLASS_INFO(KorvanePlayer, &Player::kClassInfo);

namespace {

// Stored files spell it so.
const char* const kExactHubRollKey = "customPreferencesExaxtHubRollRequired";

// A decimal 64-bit number after optional blanks and a sign; 0 when there is
// no digit, saturated beyond the range.
int64_t readDecimal64(const Value& value)
{
    const std::string text = value.toString();
    size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return 0;
    // from_chars accepts a minus sign but no plus, so a plus is stepped over by hand.
    if (text[at] == '+')
        ++at;
    // This is only a view into text, which must stay a named local until the parsing is done.
    const std::string_view digits(text.data() + at, text.size() - at);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // On overflow from_chars leaves number untouched at 0, so the sign has to pick the limit:
    // "9223372036854775808" gives INT64_MAX.
    if (error == std::errc::result_out_of_range)
        return digits.front() == '-' ? INT64_MIN : INT64_MAX;
    return error == std::errc() ? number : 0;
}

void addUntyped(Node& node, const std::string& id, int32_t number)
{
    Ref<Value> value = new Value(id, number, true);
    node.add(value.get());
}

void addUntyped(Node& node, const std::string& id, const std::string& text)
{
    Ref<Value> value = new Value(id, text, true);
    node.add(value.get());
}

} // namespace

KorvanePlayer::KorvanePlayer(const std::string& name) : Player(name)
{
    setDefaults();
}

KorvanePlayer::KorvanePlayer(const Node& record) : Player(record)
{
    // Must run before load, which calls into the statistics object made here and leaves fields
    // without a stored key alone.
    setDefaults();
    load(record);
}

void KorvanePlayer::setDefaults()
{
    showHints = true;
    preferredShowHints.clear();
    numWedgesNeeded = 6;
    exactHubRollRequired = true;
    for (int64_t& seed : deckSeeds)
        seed = platform::timeGetTime();
    deckIndexes.fill(0);
    color = 0;
    questionSet = 0;
    // Each call puts a new object in place, so a pointer to the statistics taken before it no
    // longer leads to this player's.
    statistics = new Statistics(this);
}

void KorvanePlayer::load(const Node& record)
{
    statistics->load(record);
    if (const Abstract* hints = record.getChild("preferredShowHints"); hints && hints->isVector()) {
        preferredShowHints.clear();
        for (const Ref<Abstract>& hint : static_cast<const Vector*>(hints)->children()) {
            const Node& entry = asNode(hint.get());
            // emplace keeps the first flag of an index that comes twice.
            preferredShowHints.emplace(entry.getValue("hintid")->toInt(), entry.getValue("show")->toBool());
        }
    }
    if (const Abstract* questions = record.getChild("questions"); questions && questions->isVector()) {
        const auto* decks = static_cast<const Vector*>(questions);
        // The place in the list is the category number; entries carry no category of their own, so
        // their order must not change.
        for (int32_t category = 0; category < kCategoryCount; ++category) {
            const Node& deck = asNode(decks->get(category));
            // Read through its text, since a seed such as 3000000000 is above the largest 32-bit
            // integer, 2147483647.
            deckSeeds[category] = readDecimal64(*deck.getValue("seed"));
            deckIndexes[category] = deck.getValue("index")->toInt();
        }
    }
    // Out-of-range numbers from an edited file would index the token
    // colours and the question sets, or ask for wedges that cannot be won
    // (or none at all): the nearest valid one is taken.
    if (record.hasChild("color"))
        color = std::clamp(record.getValue("color")->toInt(), 0, kColorCount - 1);
    if (record.hasChild("questionset"))
        questionSet = std::clamp(record.getValue("questionset")->toInt(), 0, kQuestionSetCount - 1);
    // A stored 0 becomes 1 and a stored 9 becomes 6.
    if (record.hasChild("customPreferencesNumWedgesNeeded"))
        numWedgesNeeded =
            std::clamp(record.getValue("customPreferencesNumWedgesNeeded")->toInt(), 1, kCategoryCount);
    if (record.hasChild("showHints"))
        showHints = record.getValue("showHints")->toBool();
    if (record.hasChild(kExactHubRollKey))
        exactHubRollRequired = record.getValue(kExactHubRollKey)->toBool();
}

void KorvanePlayer::setHintShown(int32_t hintIndex, bool show)
{
    // Overwrites an earlier choice, unlike the emplace in load, which keeps the first.
    preferredShowHints[hintIndex] = show;
    // Switching a hint off leaves its event count as it stands.
    if (show) {
        if (HintManager* hints = HintManager::instance())
            hints->resetEventCount(hintIndex);
    }
}

void KorvanePlayer::setShowHints(bool show)
{
    // Setting the switch to the value it already has keeps the choices made for single hints. A
    // real change overwrites them: with 12 hints, switching off stores false for indexes 0 to 11.
    // Without a hint manager the count is 0 and only the switch itself changes.
    if (show != showHints) {
        const HintManager* hints = HintManager::instance();
        const int32_t count = hints ? hints->hintCount() : 0;
        for (int32_t index = 0; index < count; ++index)
            setHintShown(index, show);
    }
    showHints = show;
}

void KorvanePlayer::save(Node& record)
{
    Player::save(record);

    Ref<Vector> hints = new Vector("preferredShowHints");
    // The map gives each index once, in ascending order, so a list written here holds no
    // duplicates.
    for (const auto& [index, show] : preferredShowHints) {
        Ref<Node> hint = new Node(std::string(), "Hint");
        addUntyped(*hint, "hintid", index);
        hint->setBoolean("show", show, true);
        hints->add(hint.get());
    }
    record.add(hints.get());

    Ref<Vector> questions = new Vector("questions");
    for (int32_t category = 0; category < kCategoryCount; ++category) {
        Ref<Node> deck = new Node(std::string(), "Category");
        // Stored as text because the number overload of addUntyped takes 32 bits and would
        // silently narrow the seed.
        addUntyped(*deck, "seed", std::to_string(deckSeeds[category]));
        addUntyped(*deck, "index", deckIndexes[category]);
        questions->add(deck.get());
    }
    record.add(questions.get());

    addUntyped(record, "color", color);
    addUntyped(record, "questionset", questionSet);
    record.setBoolean("showHints", showHints, true);
    addUntyped(record, "customPreferencesNumWedgesNeeded", numWedgesNeeded);
    record.setBoolean(kExactHubRollKey, exactHubRollRequired, true);
    statistics->save(record);
}

} // namespace korvane
