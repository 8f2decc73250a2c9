#pragma once
// The base of the game's dialogs: centred on the 800 x 600 screen, a
// sound as it opens and as it goes, a fade in and a fade out during which it
// takes no input, an optional black veil over the board behind it, the play
// timer's period held while it covers the board, and the hint manager told
// once it has faded in. Created as "DialogKorvane". Game thread only.
//
// A subclass's show calls DialogKorvane::show first, fills its widgets, then
// calls fadeIn; it closes itself through close.

#include "core/Node.h"
#include "core/Ref.h"
#include "scene/Dialog.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tessaly2 {
class Abstract;
class Modifier;
class Surface;
} // namespace tessaly2

namespace korvane {

class DialogKorvane : public tessaly2::Dialog {
    TESSALY2_CLASS_INFO
public:
    // The screen's layout, in which the dialogs centre and which the veil
    // covers: every position in the dialog definitions is of this size.
    static constexpr int32_t kAreaWidth = 800;
    static constexpr int32_t kAreaHeight = 600;
    static constexpr const char* kShowSound = "SOUND_DIALOG_SHOW";
    static constexpr const char* kHideSound = "SOUND_DIALOG_HIDE";
    static constexpr const char* kSoundSection = "default";

    // What close calls once the fade-out has ended, with close's argument.
    using CloseCallback = std::function<void(tessaly2::GameNode* argument)>;

    // The engine dialog's keys, then "autocenter" (centre in the area) and
    // "dodarkenbackground" (the veil), both false when absent. The dialog
    // keeps a reference on its definition, so `data` must be a counted node
    // of a data tree, as the factory passes.
    explicit DialogKorvane(tessaly2::Node& data);
    ~DialogKorvane() override;

    // The factory's creator for "DialogKorvane"; null when memory runs out.
    static tessaly2::Object* create(tessaly2::Abstract& entry);

    // The engine's show, then: centred in the area with autocenter, the show
    // sound, the veil when asked for, and the play period closed when the
    // dialog covers the board. A reopening cancels what a closing still had
    // to do, and gives the dialog back its opacity and input.
    void show() override;
    // The engine's hide, then a new play period when the dialog covered the
    // board and none runs.
    void hide() override;
    // A release on the dialog that none of its controls took is the
    // dialog's too, like the press: nothing beneath it sees either.
    bool onLeftButtonUp(int32_t x, int32_t y, uint32_t keyFlags) override;
    // The hide of the dialogs that stop the game while they are open (menu,
    // pause, hint): the base's hide, then their hold on the game flow let go.
    void hideAndResume();

    // The dialog fades in from transparent and takes input, the controls
    // included, only once the fade has ended; the hint manager then queues
    // the dialog's hints.
    void fadeIn();
    // The dialog fades out, taking no input, and the hide sound starts at
    // once. After the fade, callback(argument), or without a callback
    // Dialog::dispose(argument); nothing without an argument. The argument
    // is not held: it is the dialog itself or lives longer (its scene).
    void close(tessaly2::GameNode* argument, CloseCallback callback = {});
    // The standard answer of a button: closes the dialog and disposes it,
    // so that the next request builds it anew.
    static void closeOnClick(DialogKorvane* dialog, tessaly2::GameNode& source);

    // Turns the dialog into a veil over the whole area with its panel where
    // it stood: its position moves to the components and the dialog to (0,
    // 0), the painter goes, and the dialog can no longer be dragged. Once:
    // a darkened dialog stays so, and a second call changes nothing.
    void darkenBackground();
    // Paints the veil of "DIALOG_BACKGROUND_ALPHA" into the background
    // with the kept panel on it at the components' place, the panel keeping
    // its own opacity, and rebuilds the dialog's image.
    virtual void renderDarkenedBackground();

    bool isCentredInArea() const { return m_centreInArea; }
    // Dialogs that play sounds of their own clear it.
    void setSoundEnabled(bool enabled) { m_soundEnabled = enabled; }
    bool isSoundEnabled() const { return m_soundEnabled; }
    bool getDarkenBackground() const { return m_darken; }
    bool isDarkened() const { return m_darkened; }
    // The data the dialog was built from; DUMMY_NODE for data of another kind.
    const tessaly2::Node& getDefinition() const { return *m_definition; }
    // The panel as it was before darkening; null until then.
    tessaly2::Surface* getKeptBackground() const { return m_keptBackground.get(); }

protected:
    // For the subclasses that do nothing between the two.
    void showAndFadeIn();
    // The start of the shows that stop the game: one hold on the game flow,
    // which pauses it when it is the first; nothing without a game.
    static void holdGameFlow();
    // Whether time with this dialog open counts as play, so that it leaves
    // the play period alone: answering a question is playing. False here;
    // the question dialogs answer true.
    virtual bool countsAsPlay() const { return false; }
    // The end of a fade-in: input on, the controls included, and the hint
    // manager told that the dialog is shown. Dialogs that appear in a way
    // of their own call it once they take input.
    void onFadeInDone();

private:
    // The game scene is current, the dialog does not count as play, and it
    // is the only dialog open there.
    bool coversBoard() const;
    // The components drawn into the dialog's image, so that they fade with it.
    void bufferForFade();
    // Stops the fade steps of an earlier fadeIn or close, leaving the
    // dialog's other modifiers as they were.
    void cancelFade();
    void takeNoInput();
    void appendFadeStep(tessaly2::Modifier* step, bool blocking);
    // Whether an open dialog stands at that screen point.
    bool covers(int32_t x, int32_t y) const { return isOpen() && hitTest(x, y); }

    // Offered the events in the dialog's place while it fades in: the
    // dialog takes no input yet, and what lies beneath takes none either of
    // the presses and releases that land on it.
    class FadeInShield : public tessaly2::InputListener {
    public:
        explicit FadeInShield(const DialogKorvane& owner) : m_owner(owner) {}
        bool onLeftButtonDown(int32_t x, int32_t y, uint32_t, bool) override { return m_owner.covers(x, y); }
        bool onLeftButtonUp(int32_t x, int32_t y, uint32_t) override { return m_owner.covers(x, y); }

    private:
        const DialogKorvane& m_owner;
    };
    FadeInShield m_fadeInShield{*this};

    bool m_centreInArea = false;
    bool m_soundEnabled = true;
    bool m_darken = false;
    bool m_darkened = false;
    // Set while the buffer is on for a fade and not for the dialog's own sake.
    bool m_bufferedForFade = false;
    bool m_closing = false;
    tessaly2::Ref<tessaly2::Node> m_definition;
    tessaly2::Ref<tessaly2::Surface> m_keptBackground;
    // The modifiers of the running fade, so that a later one can stop them.
    std::vector<tessaly2::Ref<tessaly2::Modifier>> m_fadeSteps;
};

} // namespace korvane
