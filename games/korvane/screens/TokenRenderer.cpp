#include "screens/TokenRenderer.h"

#include "screens/UIBoard.h"
#include "screens/UIToken.h"

#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"

#include <algorithm>

namespace korvane {

TESSALY2_DEFINE_CLASS_INFO(TokenRenderer, &tessaly2::Sprite::kClassInfo);

namespace {

// The showing tokens of a square, in its list order.
std::vector<UIToken*> showingTokens(const UIBoardPosition& square)
{
    std::vector<UIToken*> tokens;
    for (BoardToken* token : square.getTokens()) {
        if (token->isVisible()) {
            if (UIToken* made = tessaly2::kindCast<UIToken>(token))
                tokens.push_back(made);
        }
    }
    return tokens;
}

} // namespace

TokenRenderer* TokenRenderer::create()
{
    return install(new TokenRenderer());
}

TokenRenderer::TokenRenderer() : Sprite(tessaly2::Point{0, 0}, static_cast<tessaly2::Surface*>(nullptr))
{
    if (GameEventHub* hub = GameEventHub::instance()) {
        const auto& listeners = hub->getGameListeners();
        if (std::find(listeners.begin(), listeners.end(), this) == listeners.end())
            hub->addGameListener(this);
    }
    m_board = UIBoard::instance();
    if (m_board) {
        for (int32_t id = 1; id <= UIBoard::kSquareCount; ++id)
            m_squares.push_back(m_board->getSquare(id));
    }
    // Squares of one height in id order, so that the order is the same on
    // every run.
    std::stable_sort(m_squares.begin(), m_squares.end(),
                     [](const UIBoardPosition* a, const UIBoardPosition* b) { return a->getY() < b->getY(); });
}

TokenRenderer::~TokenRenderer()
{
    if (GameEventHub* hub = GameEventHub::instance())
        hub->removeGameListener(this);
    withdraw(this);
}

void TokenRenderer::update(int32_t)
{
    rebuild();
}

void TokenRenderer::onGameSetup(const GameEvent&)
{
    rebuild();
}

void TokenRenderer::rebuild()
{
    if (!m_board || UIBoard::instance() != m_board.get()) {
        m_drawList.clear();
        return;
    }
    const GameFlow* const flow = GameFlow::current();
    if (!flow || !flow->getSettings() || !flow->getProgress() || !flow->getPlayers())
        return;

    struct Occupied {
        UIBoardPosition* square;
        std::vector<UIToken*> tokens;
    };
    std::vector<Occupied> occupied;
    UIToken* walker = nullptr;
    m_drawList.clear();
    for (UIBoardPosition* square : m_squares) {
        std::vector<UIToken*> tokens = showingTokens(*square);
        if (tokens.empty())
            continue;
        for (UIToken* token : tokens) {
            m_drawList.push_back(token);
            if (token->isWalking())
                walker = token;
        }
        occupied.push_back({square, std::move(tokens)});
    }
    const UIBoard* const board = m_board.get();
    if (!walker)
        return;

    // The walker started from its player's square, which changes only when
    // it arrives.
    const UIBoardPosition* const start = walker->getPlayer() ? board->getSquare(walker->getPlayer()->square) : nullptr;
    const UIBoardPosition* const target = board->getSquare(walker->getTarget()->getId());
    const int32_t walkerY = walker->getY();
    auto isBelowWalker = [walkerY](const Occupied& entry) { return entry.tokens.front()->getY() > walkerY; };
    std::vector<UIToken*> startAfterWalker;
    m_drawList.clear();
    // Level with the walker or farther up: under it.
    for (const Occupied& entry : occupied) {
        if (entry.square == target || (entry.square != start && isBelowWalker(entry)))
            continue;
        bool afterWalker = false;
        for (UIToken* token : entry.tokens) {
            if (token == walker)
                afterWalker = true;
            else if (afterWalker)
                startAfterWalker.push_back(token);
            else
                m_drawList.push_back(token);
        }
    }
    // The tokens waiting on the target stay under it all the way.
    if (target) {
        for (UIToken* token : showingTokens(*target)) {
            if (token != walker)
                m_drawList.push_back(token);
        }
    }
    m_drawList.push_back(walker);
    // A stack the walker leaves: the tokens above it stay above it.
    m_drawList.insert(m_drawList.end(), startAfterWalker.begin(), startAfterWalker.end());
    // Nearer the bottom of the screen: over it.
    for (const Occupied& entry : occupied) {
        if (entry.square != target && entry.square != start && isBelowWalker(entry))
            m_drawList.insert(m_drawList.end(), entry.tokens.begin(), entry.tokens.end());
    }
}

void TokenRenderer::drawSelf(tessaly2::Canvas& canvas)
{
    rebuild();
    for (UIToken* token : m_drawList)
        token->drawToken(canvas);
}

} // namespace korvane
