#pragma once
// The tuning constants of the board screen and the dialogs: copied once out
// of the constant registry at start-up into plain fields that the drawing and
// animation code reads directly. Times are in milliseconds. The table below
// is also what the build's property check demands of media/properties, so a
// constant added here cannot be forgotten there.
//
// Written on the host's thread during start-up, before the game thread
// starts; only read afterwards.

#include <cstdint>

namespace korvane {

struct GameConstants {
    int32_t dialogBackgroundAlpha = 0;
    int32_t dialogFadeTime = 0;
    int32_t flagBoundsMinX = 0;
    int32_t flagBoundsMinY = 0;
    int32_t flagBoundsMaxX = 0;
    int32_t flagBoundsMaxY = 0;
    int32_t flagBoundsLogoMinX = 0;
    int32_t flagBoundsLogoMinY = 0;
    int32_t flagBoundsLogoMaxX = 0;
    int32_t flagBoundsLogoMaxY = 0;
    int32_t flagTopOffset = 0;
    int32_t flagBottomOffset = 0;
    int32_t flagFadeTime = 0;
    int32_t flagConnectorStretchTime = 0;
    int32_t flagStretchTimeIn = 0;
    int32_t flagStretchTimeOut = 0;
    int32_t hintBottomOffset = 0;
    int32_t helpPageCount = 0;
    int32_t questionTimeAdultNormal = 0;
    int32_t questionTimeAdultHard = 0;
    int32_t questionTimeChildNormal = 0;
    int32_t questionTimeChildHard = 0;
    int32_t pathFadeTime = 0;
    int32_t tokenSpeed = 0;
    int32_t tokenHeight = 0;
    float boardAnchorX = 0.0f;
    float boardAnchorY = 0.0f;
    float wedgeAnchorX = 0.0f;
    float wedgeAnchorY = 0.0f;
    int32_t wedgeX = 0;
    int32_t wedgeY = 0;
    int32_t questionFadeTime = 0;
    int32_t questionOffset = 0;
    int32_t answerOffset = 0;
    int32_t answerFadeDelay = 0;
    int32_t answerFadeTime = 0;
    int32_t floaterFadeTime = 0;
    int32_t floaterDuration = 0;
    int32_t floaterLocation = 0;
    int32_t sparkleMinTime = 0;
    int32_t sparkleDiv = 0;
    int32_t sparkleCount = 0;
    int32_t starMaxAmount = 0;
    int32_t starDeltaXMin = 0;
    int32_t starDeltaXMax = 0;
    int32_t starLineDuration = 0;
    int32_t starAlphaDuration = 0;
    int32_t wofInitialFadeTime = 0;
    int32_t wofInitialHighlightTime = 0;
    int32_t wofInitialDelayBetweenWedges = 0;
    int32_t wofAddedFadeTime = 0;
    int32_t wofAddedDelayHighlights = 0;
    int32_t wofAddedDelayBetweenWedges = 0;
    int32_t wofCircleCount = 0;
    int32_t wofCirclesBeforeSlowingDown = 0;
    int32_t speakerX = 0;
    int32_t speakerY = 0;
    int32_t levelEndSoundScoreInterval = 0;
};

// The settings the screens read.
extern GameConstants s_gameConstants;

// One constant: its key, and the field it fills, of exactly one kind.
struct GameConstantEntry {
    const char* key;
    int32_t GameConstants::*integer;
    float GameConstants::*real;
};

// In the order they are read; the four anchors are Float constants, the rest
// Integer constants.
inline constexpr GameConstantEntry kGameConstantTable[] = {
    {"DIALOG_BACKGROUND_ALPHA", &GameConstants::dialogBackgroundAlpha, nullptr},
    {"DIALOG_FADE_TIME", &GameConstants::dialogFadeTime, nullptr},
    {"FLAGPOSITIONER_BOUNDS_MINX", &GameConstants::flagBoundsMinX, nullptr},
    {"FLAGPOSITIONER_BOUNDS_MINY", &GameConstants::flagBoundsMinY, nullptr},
    {"FLAGPOSITIONER_BOUNDS_MAXX", &GameConstants::flagBoundsMaxX, nullptr},
    {"FLAGPOSITIONER_BOUNDS_MAXY", &GameConstants::flagBoundsMaxY, nullptr},
    {"FLAGPOSITIONER_BOUNDS_LOGO_MINX", &GameConstants::flagBoundsLogoMinX, nullptr},
    {"FLAGPOSITIONER_BOUNDS_LOGO_MINY", &GameConstants::flagBoundsLogoMinY, nullptr},
    {"FLAGPOSITIONER_BOUNDS_LOGO_MAXX", &GameConstants::flagBoundsLogoMaxX, nullptr},
    {"FLAGPOSITIONER_BOUNDS_LOGO_MAXY", &GameConstants::flagBoundsLogoMaxY, nullptr},
    {"UIFLAG_TOP_OFFSET", &GameConstants::flagTopOffset, nullptr},
    {"UIFLAG_BOTTOM_OFFSET", &GameConstants::flagBottomOffset, nullptr},
    {"UIFLAG_FADE_TIME", &GameConstants::flagFadeTime, nullptr},
    {"UIFLAG_CONNECTOR_STRETCH_TIME", &GameConstants::flagConnectorStretchTime, nullptr},
    {"UIFLAG_FLAG_STRETCH_TIME_IN", &GameConstants::flagStretchTimeIn, nullptr},
    {"UIFLAG_FLAG_STRETCH_TIME_OUT", &GameConstants::flagStretchTimeOut, nullptr},
    {"DIALOGHINT_BOTTOM_OFFSET", &GameConstants::hintBottomOffset, nullptr},
    {"DIALOGHELP_NUM_PAGES", &GameConstants::helpPageCount, nullptr},
    {"DIALOGQUESTION_ADULT_TIMEATTACK_TIME_NORMAL", &GameConstants::questionTimeAdultNormal, nullptr},
    {"DIALOGQUESTION_ADULT_TIMEATTACK_TIME_HARD", &GameConstants::questionTimeAdultHard, nullptr},
    {"DIALOGQUESTION_CHILD_TIMEATTACK_TIME_NORMAL", &GameConstants::questionTimeChildNormal, nullptr},
    {"DIALOGQUESTION_CHILD_TIMEATTACK_TIME_HARD", &GameConstants::questionTimeChildHard, nullptr},
    {"PATH_FADETIME", &GameConstants::pathFadeTime, nullptr},
    {"TOKEN_SPEED", &GameConstants::tokenSpeed, nullptr},
    {"TOKEN_HEIGHT", &GameConstants::tokenHeight, nullptr},
    {"BOARD_ANCHOR_X", nullptr, &GameConstants::boardAnchorX},
    {"BOARD_ANCHOR_Y", nullptr, &GameConstants::boardAnchorY},
    {"WEDGE_ANCHOR_X", nullptr, &GameConstants::wedgeAnchorX},
    {"WEDGE_ANCHOR_Y", nullptr, &GameConstants::wedgeAnchorY},
    {"WEDGE_X", &GameConstants::wedgeX, nullptr},
    {"WEDGE_Y", &GameConstants::wedgeY, nullptr},
    {"QUESTION_FADETIME", &GameConstants::questionFadeTime, nullptr},
    {"QUESTION_OFFSET", &GameConstants::questionOffset, nullptr},
    {"ANSWER_OFFSET", &GameConstants::answerOffset, nullptr},
    {"ANSWER_FADEDELAY", &GameConstants::answerFadeDelay, nullptr},
    {"ANSWER_FADETIME", &GameConstants::answerFadeTime, nullptr},
    {"QUESTION_FLOATER_FADETIME", &GameConstants::floaterFadeTime, nullptr},
    {"QUESTION_FLOATER_DURATION", &GameConstants::floaterDuration, nullptr},
    {"QUESTION_FLOATER_LOCATION", &GameConstants::floaterLocation, nullptr},
    {"SPARKLE_MIN_TIME", &GameConstants::sparkleMinTime, nullptr},
    {"SPARKLE_DIV", &GameConstants::sparkleDiv, nullptr},
    {"SPARKLE_NUM", &GameConstants::sparkleCount, nullptr},
    {"STAR_MAX_AMOUNT", &GameConstants::starMaxAmount, nullptr},
    {"STAR_DELTAX_MIN_TA", &GameConstants::starDeltaXMin, nullptr},
    {"STAR_DELTAX_MAX_TA", &GameConstants::starDeltaXMax, nullptr},
    {"STAR_LINE_DURATION", &GameConstants::starLineDuration, nullptr},
    {"STAR_ALPHA_DURATION", &GameConstants::starAlphaDuration, nullptr},
    {"WOF_INITIAL_FADE_TIME", &GameConstants::wofInitialFadeTime, nullptr},
    {"WOF_INITIAL_HIGHLIGHT_TIME", &GameConstants::wofInitialHighlightTime, nullptr},
    {"WOF_INITIAL_DELAY_BETWEEN_WEDGES", &GameConstants::wofInitialDelayBetweenWedges, nullptr},
    {"WOF_ADDED_FADE_TIME", &GameConstants::wofAddedFadeTime, nullptr},
    {"WOF_ADDED_DELAY_HIGHLIGHTS", &GameConstants::wofAddedDelayHighlights, nullptr},
    {"WOF_ADDED_DELAY_BETWEEN_WEDGES", &GameConstants::wofAddedDelayBetweenWedges, nullptr},
    {"WOF_NUM_CIRCLES_TOTAL", &GameConstants::wofCircleCount, nullptr},
    {"WOF_NUM_CIRCLES_BEFORE_SLOWINGDOWN", &GameConstants::wofCirclesBeforeSlowingDown, nullptr},
    {"SPEAKER_X", &GameConstants::speakerX, nullptr},
    {"SPEAKER_Y", &GameConstants::speakerY, nullptr},
    {"LEVELEND_SOUND_SCORE_INTERVAL", &GameConstants::levelEndSoundScoreInterval, nullptr},
};

// Further constants the rules and the screens read, with the element each must
// be written as.
struct RequiredConstant {
    const char* element;
    const char* key;
};

inline constexpr RequiredConstant kOtherRequiredConstants[] = {
    {"Vector", "SCORE_SECTION_SIZE"},
    {"Vector", "SCORE_SECTION_VALUE"},
    {"Vector", "CATEGORY"},
    {"Vector", "QUESTIONSET"},
    {"Vector", "GLOBAL_CATEGORY_NAMES"},
    {"Vector", "HUBPOSITIONS"},
    {"Vector", "WEDGES_POSITIONS_LEFT"},
    {"Vector", "WEDGES_POSITIONS_RIGHT"},
    {"String", "GAME_KEY_RESTART"},
    {"String", "GAME_KEY_PAUSE"},
    {"String", "GAME_KEY_SOUND"},
};

// Fills s_gameConstants from the constant registry; a key no file defines
// reads as 0. Without a registry every setting becomes 0. Host thread.
void loadGameConstants();

} // namespace korvane
