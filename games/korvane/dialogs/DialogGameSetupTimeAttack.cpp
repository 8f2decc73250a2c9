/*
 * Takes the difficulty from one of two buttons, closes the dialog, and starts a time attack game
 * once the close has finished. The choice travels in a static, because startGame runs as a plain
 * callback and releases the dialog before it reads the choice. After the game has started, the
 * question set dialog is opened in the same scene.
 */
#include "dialogs/DialogGameSetupTimeAttack.h"

#include "dialogs/DialogQuestionSet.h"
#include "rules/GameFlow.h"
#include "rules/GamePlayer.h"
#include "rules/KorvanePlayer.h"

#include "core/ObjectFactory.h"
#include "core/PlayerProfiles.h"
#include "gui/Button.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace korvane {

using tessaly2::GameNode;
using tessaly2::Ref;

TESSALY2_DEFINE_CLASS_INFO(DialogGameSetupTimeAttack, &DialogKorvane::kClassInfo);

int32_t DialogGameSetupTimeAttack::s_chosenDifficulty = -1;

namespace {

constexpr int32_t kWedgesNeeded = 6;

} // namespace

DialogGameSetupTimeAttack::DialogGameSetupTimeAttack(tessaly2::Node& data) : DialogKorvane(data)
{
    // Either pointer stays null when the definition has no such button or it is of another class.
    m_normalButton = tessaly2::kindCast<tessaly2::Button>(bind("BUTTON_NORMAL", this, &onNormal));
    m_hardButton = tessaly2::kindCast<tessaly2::Button>(bind("BUTTON_HARD", this, &onHard));
    s_chosenDifficulty = -1;
}

DialogGameSetupTimeAttack::~DialogGameSetupTimeAttack() = default;

tessaly2::Object* DialogGameSetupTimeAttack::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogGameSetupTimeAttack>(entry);
}

void DialogGameSetupTimeAttack::onNormal(DialogGameSetupTimeAttack* dialog, GameNode&)
{
    dialog->choose(0);
}

void DialogGameSetupTimeAttack::onHard(DialogGameSetupTimeAttack* dialog, GameNode&)
{
    dialog->choose(1);
}

void DialogGameSetupTimeAttack::choose(int32_t difficulty)
{
    // Stored before the close, because startGame reads it from there: 0 for normal, 1 for hard.
    s_chosenDifficulty = difficulty;
    // The close takes the input away at once, so a second click is lost.
    close(this, &startGame);
}

void DialogGameSetupTimeAttack::startGame(GameNode* dialog)
{
    tessaly2::Scene* scene = tessaly2::SceneManager::instance() ? tessaly2::SceneManager::instance()->getCurrentScene()
                                                                : nullptr;
    // May release the dialog: nothing of it is read after.
    Dialog::dispose(dialog);

    const tessaly2::PlayerProfiles* profiles = tessaly2::PlayerProfiles::instance();
    const auto* profile =
        profiles ? tessaly2::kindCast<KorvanePlayer>(profiles->getCurrentPlayer()) : static_cast<KorvanePlayer*>(nullptr);
    GameFlow* flow = GameFlow::current();
    // Without a profile of this game's kind or a current flow no game starts, though the dialog
    // has already been disposed of.
    if (!profile || !flow)
        return;

    const Ref<GameSettings> settings = new GameSettings();
    settings->mode = GameMode::TIME_ATTACK;
    settings->difficulty = s_chosenDifficulty;
    settings->wedgesNeeded = kWedgesNeeded;
    settings->exactHubRoll = false;
    const Ref<GameProgress> progress = new GameProgress();
    const Ref<PlayerList> players = new PlayerList();
    // The list holds a single player, who takes name and colour from the current profile.
    players->add(new GamePlayer(profile->getName(), profile->color));
    // The three references keep their objects alive during the call, which receives bare pointers.
    flow->startGame(settings.get(), progress.get(), players.get());

    // From here on the game is running, so a missing scene or question set dialog only means that
    // no dialog opens.
    if (!scene)
        return;
    auto* questionSet = tessaly2::kindCast<DialogQuestionSet>(scene->getDialog(false, "", kQuestionSetDialog));
    if (!questionSet)
        return;
    // Set before the dialog opens, so it already knows on opening that the setup led to it.
    questionSet->setOpenedBySetup(true);
    scene->openDialog(questionSet);
}

} // namespace korvane
