#pragma once
// What the scenes, board views and dialogs share to reach the game's scenes:
// the game scene, the return to the title scene, and the two commands about
// the paid edition that go to the host. Game thread only.

#include <string>

namespace tessaly2 {
class Scene;
}

namespace korvane {

// The scene registered as "SCENE_GAME", no reference added; null before it
// is registered and once the scene manager is gone.
tessaly2::Scene* getGameScene();
// The next change of scene goes to "SCENE_TITLE" through a new
// "TRANSITION_DEFAULT", replacing any change still pending.
void returnToTitle();
// "goAmpliva" and "restartGame", each with the portal context's
// advertisement address (the host parameter "adUrl") as its text, empty
// without a context; the host decides what they do.
void sendGoAmplivaCommand();
void sendRestartGameCommand();

} // namespace korvane
