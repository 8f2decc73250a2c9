/*
 * Makes a question from a message id, fills in its texts and ties its two buttons to the caller's
 * answers. The path is open, which gets the dialog from the scene and calls bind, and then the
 * caller's openDialog, as in askRestart. bind replaces null arguments and empty callbacks before
 * it wires the buttons, so a button always has something to call.
 */
#include "dialogs/DialogYesNo.h"

#include "screens/SceneGame.h"

#include "core/ConstantRegistry.h"
#include "core/ObjectFactory.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "scene/Scene.h"

namespace korvane {

using tessaly2::GameNode;

TESSALY2_DEFINE_CLASS_INFO(DialogYesNo, &DialogKorvane::kClassInfo);

namespace {

std::wstring displayText(const std::string& id)
{
    const tessaly2::ConstantRegistry* registry = tessaly2::ConstantRegistry::instance();
    return registry ? registry->getText(id) : std::wstring();
}

// Gives closeOnClick the signature of an Answer. An argument that is no DialogKorvane reaches it
// as null.
void closeAnswer(GameNode* argument, GameNode& button)
{
    DialogKorvane::closeOnClick(tessaly2::kindCast<DialogKorvane>(argument), button);
}

void moveDown(GameNode* node, int32_t by)
{
    if (node)
        node->setPosition(node->getX(), node->getY() + by);
}

} // namespace

DialogYesNo::DialogYesNo(tessaly2::Node& data) : DialogKorvane(data)
{
}

DialogYesNo::~DialogYesNo() = default;

tessaly2::Object* DialogYesNo::create(tessaly2::Abstract& entry)
{
    return tessaly2::createFromNode<DialogYesNo>(entry);
}

DialogYesNo* DialogYesNo::open(const std::string& messageId, const std::string& headerId, GameNode* yesArgument,
                               Answer yes, GameNode* noArgument, Answer no, tessaly2::Scene& scene)
{
    // Has to come before getDialog, which could otherwise return the cached question with its
    // layout already done; bind would then move its buttons a second time.
    scene.disposeDialog(messageId);
    auto* dialog = tessaly2::kindCast<DialogYesNo>(scene.getDialog(true, messageId, kDefinition));
    if (!dialog)
        return nullptr;
    dialog->bind(displayText(messageId), displayText(headerId), yesArgument, std::move(yes), noArgument,
                 std::move(no));
    return dialog;
}

void DialogYesNo::bind(const std::wstring& message, const std::wstring& header, GameNode* yesArgument, Answer yes,
                       GameNode* noArgument, Answer no)
{
    if (!yesArgument)
        yesArgument = this;
    if (!noArgument)
        noArgument = this;
    if (!yes)
        yes = &closeAnswer;
    if (!no)
        no = &closeAnswer;

    m_message = tessaly2::kindCast<tessaly2::Label>(findComponent("MESSAGE"));
    m_header = tessaly2::kindCast<tessaly2::Label>(findComponent("HEADER"));
    using tessaly2::Button;
    // Dialog:: is needed because this class's own bind hides the base's function of that name.
    m_yesButton = tessaly2::kindCast<Button>(Dialog::bind<GameNode>("BUTTON_YES", yesArgument, std::move(yes)));
    m_noButton = tessaly2::kindCast<Button>(Dialog::bind<GameNode>("BUTTON_NO", noArgument, std::move(no)));

    if (m_header)
        m_header->setText(header);
    if (!m_message)
        return;
    m_message->setText(message);
    // Read after setText, so that it is the height with the new text. A message 60 high moves the
    // buttons down by 40 and makes the dialog 60 taller; one lower than 20 moves the buttons up.
    const int32_t messageHeight = m_message->getHeight();
    moveDown(m_yesButton, messageHeight - kLaidOutMessageHeight);
    moveDown(m_noButton, messageHeight - kLaidOutMessageHeight);
    setHeight(getHeight() + messageHeight);
}

void DialogYesNo::askRestart(tessaly2::Scene& gameScene)
{
    // The question goes before the game does: with the advertisement
    // opening over the board, a question left beneath it could be answered
    // yes a second time, ending the game and sending its score twice.
    const Answer quit = [](GameNode* dialog, GameNode&) {
        Dialog::dispose(dialog);
        SceneGame::quitToTitle();
    };
    // bind turns both null arguments into the dialog itself, so quit and Dialog::dispose each
    // receive the question they are to take away.
    DialogYesNo* question = open(kRestartMessage, kRestartHeader, nullptr, quit, nullptr, Dialog::dispose, gameScene);
    if (question)
        gameScene.openDialog(question);
}

} // namespace korvane
