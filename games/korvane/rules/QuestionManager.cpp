#include "rules/QuestionManager.h"

#include "core/PlayerProfiles.h"
#include "core/ResourceManager.h"
#include "platform/Clock.h"
#include "rules/KorvanePlayer.h"
#include "rules/Random.h"

#include <numeric>
#include <vector>

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(QuestionManager, &tessaly2::Object::kClassInfo);


namespace {

const QuestionStore::Deck kEmptyDeck;

} // namespace

QuestionManager* QuestionManager::create()
{
    return install(new QuestionManager);
}

KorvanePlayer* QuestionManager::currentProfile()
{
    const tessaly2::PlayerProfiles* profiles = tessaly2::PlayerProfiles::instance();
    return profiles ? tessaly2::kindCast<KorvanePlayer>(profiles->getCurrentPlayer()) : nullptr;
}

void QuestionManager::buildDecks()
{
    m_store = new QuestionStore;
    for (int32_t s = 0; s < kQuestionSetCount; ++s) {
        for (int32_t c = 0; c < kCategoryCount; ++c)
            shuffleDeck(QuestionSet{s}, Category{c});
    }
}

void QuestionManager::shuffleDeck(QuestionSet set, Category category)
{
    if (deckIndex(set, category) < 0)
        return;
    if (!m_store)
        m_store = new QuestionStore;
    m_store->clearDeck(set, category);

    // The resource's store is read under the state lock, so that an unload
    // cannot drop it halfway; the copy below takes its own references.
    tessaly2::ResourceManager::StateLock lock;
    if (!lock)
        return;
    tessaly2::Ref<tessaly2::Object> payload;
    const QuestionStore* source = m_source.get();
    if (!source) {
        if (tessaly2::ResourceManager* resources = tessaly2::ResourceManager::instance()) {
            payload = resources->getResource("QUESTIONLIST", "questions");
            source = tessaly2::kindCast<QuestionStore>(payload.get());
        }
    }
    if (!source)
        return;
    const QuestionStore::Deck& from = source->getDeck(set, category);

    const KorvanePlayer* profile = currentProfile();
    const int64_t seed = profile ? profile->deckSeeds[static_cast<size_t>(toIndex(category))] : 0;
    Random random(seed);
    std::vector<size_t> indices(from.size());
    std::iota(indices.begin(), indices.end(), size_t{0});
    while (!indices.empty()) {
        const uint32_t r = static_cast<uint32_t>(random.nextInt());
        const size_t k = r % indices.size();
        m_store->append(from[indices[k]].get());
        indices.erase(indices.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

Question* QuestionManager::getQuestion(QuestionSet set, Category category)
{
    if (deckIndex(set, category) < 0)
        return nullptr;
    const size_t c = static_cast<size_t>(toIndex(category));
    KorvanePlayer* profile = currentProfile();
    // A deck left empty because the list had not loaded yet is ordered
    // now; one that stays empty has nothing to ask and leaves the seed
    // alone, which the other set's deck of the category shares.
    if (getDeck(set, category).empty()) {
        shuffleDeck(set, category);
        if (getDeck(set, category).empty())
            return nullptr;
    }
    int32_t position = profile ? profile->deckIndexes[c] : 0;
    const int32_t size = static_cast<int32_t>(getDeck(set, category).size());
    // A negative position, from a damaged profile, counts as a used-up deck.
    if (position < 0 || position >= size) {
        if (profile) {
            profile->deckSeeds[c] = static_cast<int64_t>(tessaly2::platform::timeGetTime());
            profile->deckIndexes[c] = 0;
        }
        position = 0;
        shuffleDeck(set, category);
    }
    const QuestionStore::Deck& deck = getDeck(set, category);
    return deck.empty() ? nullptr : deck[static_cast<size_t>(position)].get();
}

const QuestionStore::Deck& QuestionManager::getDeck(QuestionSet set, Category category) const
{
    return m_store ? m_store->getDeck(set, category) : kEmptyDeck;
}

} // namespace korvane
