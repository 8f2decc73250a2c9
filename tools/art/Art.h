#pragma once
// The art of the default media set, drawn with Cairo. Each draw function
// writes its images below the output folder through ArtOutput; the image
// ids that resources.xml gives them are listed in tools/README.md.

#include "ArtCanvas.h"
#include "Palette.h"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace korvane::tools {
class BoardLayout;
struct Point;
}

namespace korvane::art {

struct ArtOutput {
    std::string folder;         // the generated-media folder
    std::string fontFolder;     // where the DejaVu fonts lie
    Palette palette;
    std::vector<std::string> written; // relative paths, in order
    bool failed = false;

    // Writes `canvas` to folder/relativePath; a failure is remembered.
    void write(const ArtCanvas& canvas, const std::string& relativePath);
    // A Cairo face of a DejaVu file (for example "DejaVuSans-Bold.ttf"),
    // read through FreeType so that the system's font set plays no part.
    cairo_font_face_t* face(const std::string& fileName);
};

// The four looks of a push button, one frame each, stacked top to bottom
// in this order: the frames the game's buttons show by their state.
enum class ButtonLook { Normal, Over, Pressed, Disabled };
inline constexpr ButtonLook kButtonLooks[4] = {ButtonLook::Normal, ButtonLook::Over, ButtonLook::Pressed,
                                               ButtonLook::Disabled};

// One frame of a push button, w x h from `top` down: a rounded bar (a
// disc when w equals h) in the button colours of the look.
void drawButtonFrame(ArtCanvas& canvas, const Palette& palette, double top, double w, double h, ButtonLook look);

// BOARD, BOARD_EMPTY, BOARD_EDGES, BOARD_MAP, BOARD_HIGHLIGHT (images/board*.png).
void drawBoard(ArtOutput& out, const tools::BoardLayout& layout);
// Where a point of the flat board (in board units) lands in a picture.
using FlatToPicture = std::function<tools::Point(tools::Point)>;
// The sign of a roll-again square as the board paints it: a die face of
// five in ink, its pips in the square's pale colour, around the flat-board
// point `middle` and turned 45 degrees from the square's direction
// `degrees`. Its strokes are board-view pixels of the current user space.
void paintRollSign(cairo_t* cr, const Palette& palette, const FlatToPicture& project, tools::Point middle,
                   double degrees);
// Tokens, wedges and the die.
void drawPieces(ArtOutput& out);
// The wedge piece of the question card (kBigWedgeSize square, the cake's
// point at (36, 54)), with or without its shadow.
inline constexpr int kBigWedgeSize = 72;
void paintBigWedge(ArtCanvas& canvas, const Rgb& color, bool shadow);
// A token as the board shows it, `scale` times its size there, on a canvas
// of kTokenWidth x kTokenHeight times `scale`: its shadow, its body in
// `color` (a star on the knob for the children's questions) and the wedges
// of the categories in `wedges` in their slots.
inline constexpr int kTokenWidth = 44;
inline constexpr int kTokenHeight = 52;
void paintToken(ArtCanvas& canvas, double scale, const Palette& palette, const Rgb& color, bool child,
                const std::vector<int>& wedges);
// The symbol that the flag of a square kind carries (0 to 5 the categories,
// 6 the hub, 7 a roll-again square), about 17 pixels across at the current
// scale, centred on (cx, cy), in `ink`.
void paintSquareSymbol(cairo_t* cr, int kind, double cx, double cy, const Rgb& ink);
// The player panels' pieces (PanelArt.cpp): the panel's token and wedges,
// the lives, the turn glow, and the wedge piece's sparkles and smoke puff.
void drawPanelPieces(ArtOutput& out);
// Backgrounds, buttons and the dialog frame.
void drawInterface(ArtOutput& out);
// The title and game screens' own pieces: the start button, the loading
// bar, the pause and menu buttons, the game-mode banner and the speaker.
void drawScreenPieces(ArtOutput& out);
// The question card of each category and its pieces (QuestionArt.cpp).
void drawQuestionPieces(ArtOutput& out);
// The particles' pictures: the glint and the gold star (EffectArt.cpp).
void drawEffects(ArtOutput& out);
// The category dialog's buttons and the help pages (ChoiceArt.cpp), whose
// board shows its roll-again squares in the proportions of `layout`'s.
void drawChoicePieces(ArtOutput& out, const tools::BoardLayout& layout);
// The pause screen, the menu's switches and the hint bubble (DialogArt.cpp).
void drawDialogPieces(ArtOutput& out);
// The end of a game and the advertisement's slides (LevelEndArt.cpp).
void drawLevelEndPieces(ArtOutput& out);

} // namespace korvane::art
