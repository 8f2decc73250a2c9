#pragma once
// The decks that play draws from: each deck of the question list in an order
// fixed by the current profile's seed for its category, so that a player
// meets every question of a deck once before any comes back, across games.
// The profile keeps the seed and the position per category, shared by both
// question sets; only a deck that is used up gets a new seed and order.
// Game thread only.

#include "core/Ref.h"
#include "core/Service.h"
#include "rules/QuestionStore.h"

namespace korvane {

class KorvanePlayer;

class QuestionManager : public tessaly2::Object, public tessaly2::Service<QuestionManager> {
    TESSALY2_CLASS_INFO
public:
    // Makes the process-wide manager, replacing any earlier one. Made and
    // destroyed on the host thread, used on the game thread.
    static QuestionManager* create();
    using Service::destroy;

    QuestionManager() = default;

    // Builds all twelve decks afresh from the current profile's seeds. Game
    // start.
    void buildDecks();
    // Orders one deck by the profile's seed for its category. Before the
    // question list has loaded the deck is left empty.
    void shuffleDeck(QuestionSet set, Category category);
    // The question at the profile's position for the category; a position
    // at or past the end (or below 0) first reseeds the deck from the clock
    // and starts it again at 0. An empty deck is ordered again first, in case
    // the list has loaded since; null when it still has no question. The
    // position is not advanced: that is done once the question is answered.
    Question* getQuestion(QuestionSet set, Category category);

    // The deck as it is ordered now.
    const QuestionStore::Deck& getDeck(QuestionSet set, Category category) const;

    // The questions to order; without one the manager reads the store of
    // the resource "QUESTIONLIST" of the section "questions".
    void setSource(QuestionStore* source) { m_source = source; }

    // The current profile when it is the game's kind; null otherwise.
    static KorvanePlayer* currentProfile();

private:
    tessaly2::Ref<QuestionStore> m_store;
    tessaly2::Ref<QuestionStore> m_source;
};

} // namespace korvane
