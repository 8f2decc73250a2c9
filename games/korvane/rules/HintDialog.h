#pragma once
// What the hint manager fills in on the hint bubble ("DIALOG_HINT") before
// it opens it. The bubble is a dialog of the game's dialogs, which the rules
// may not include; it mixes this in, and the manager finds it on the dialog
// that the scene's cache builds. Game thread only.

#include <cstdint>
#include <string>

namespace tessaly2 {
class GameNode;
}

namespace korvane {

// The corners of the bubble that can carry its arrow, as anchor codes of the
// sprite grid; None centres the bubble on its position.
namespace HintArrow {
enum : int32_t { TopLeft = 0, TopRight = 2, None = 4, BottomLeft = 6, BottomRight = 8 };
}

class HintDialog {
public:
    virtual ~HintDialog() = default;

    virtual void setBlocking(bool blocking) = 0;
    // The bubble's show-again switch is hidden for a hint shown only once.
    virtual void setShowOnce(bool showOnce) = 0;
    // Whether the show-again switch starts checked.
    virtual void setDefaultOn(bool defaultOn) = 0;
    // The help page that the bubble's help button opens.
    virtual void setHelpId(int32_t helpId) = 0;
    // Widens or narrows the bubble around a text of that width.
    virtual void setTextWidth(int32_t width) = 0;
    // One of HintArrow's corners; it chooses the bubble's painter.
    virtual void setArrow(int32_t corner) = 0;
    // The text-table id of the hint: its text, and its header under the id
    // followed by "_HDR".
    virtual void setText(const std::string& textId) = 0;
    // The manager's index of the hint shown, which the bubble writes to the
    // player's profile when the player switches the hint off.
    virtual void setHintIndex(int32_t index) = 0;

    // The bubble that a node is, or null for any other node.
    static HintDialog* of(tessaly2::GameNode* node);
};

} // namespace korvane
