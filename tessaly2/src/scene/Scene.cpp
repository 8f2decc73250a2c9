/*
 * Wires a root layer, an animation tree, an input manager and three tasks into one screen. The
 * first show loads the content, each show starts window messages and hide stops them. Dialogs come
 * from getDialog, which finds or creates them, and pass through openDialog and closeDialog. The
 * cache and the open list hold separate references, so a dialog can be cached while closed, or
 * open after its cache entry is gone.
 */
#include "scene/Scene.h"

#include "core/ResourceManager.h"
#include "core/Vector.h"
#include "display/DisplayWindow.h"
#include "graphics/Canvas.h"
#include "graphics/Surface.h"
#include "scene/DialogLibrary.h"
#include "scene/Modifier.h"
#include "scene/SceneDrawTask.h"
#include "scene/SceneRemovalTask.h"
#include "scene/SceneUpdateTask.h"

#include <algorithm>

namespace tessaly2 {

TESSALY2_DEFINE_CLASS_INFO(Scene, &Dialog::kClassInfo);

namespace {

MessageListenerList* windowListeners()
{
    DisplayWindow* display = DisplayWindow::instance();
    return display ? display->getMessageListeners() : nullptr;
}

} // namespace

Scene::Scene()
{
    initScene();
}

Scene::Scene(const Node& data) : Dialog(data)
{
    initScene();
    // load finds the scene's definition by this name, so it must match the definition's id by the
    // first show.
    setName(data.getId());
    if (Abstract* components = data.getChild("scenecomponents")) {
        // A node is a vector too, but only a list of components counts.
        if (components->isVector())
            m_sceneComponents = static_cast<Vector*>(components);
        else
            m_sceneComponents = new Vector("scenecomponents");
    }
}

void Scene::initScene()
{
    m_rootLayer = new GameNodeLayer();
    if (GameNode* container = getComponents()) {
        // The component container moves from the scene's own children to the root layer, where the
        // tasks reach it. Panel keeps its reference, so addComponent and findComponent work as
        // before.
        m_rootLayer->addChild(container);
        container->setRemoved(false);
    }
    m_drawTask = new SceneDrawTask(m_rootLayer.get(), this);
    m_inputManager = new InputManager();
    // openDialog puts each dialog's group in front of this one, so the scene's own group stands
    // behind those of its open dialogs.
    m_inputManager->addHandlerGroup(&getInputGroup());
    m_animationTree = new AnimationTreeRoot();
    m_animationTree->setName("AnimationTree");
    // The update and removal tasks are given both trees, so the layer and the animation tree must
    // exist by now.
    m_updateTask = new SceneUpdateTask(m_rootLayer.get(), m_animationTree.get());
    m_removalTask = new SceneRemovalTask(m_rootLayer.get(), m_animationTree.get());
}

Scene::~Scene()
{
    // A scene let go at teardown while a transition was current may still
    // be listening; the window must not call into it afterwards.
    if (m_listening) {
        if (MessageListenerList* listeners = windowListeners())
            listeners->remove(m_inputManager.get());
    }
    for (auto& [name, dialog] : m_dialogCache) {
        // A dialog may outlive the scene through another reference, so its link back is cleared,
        // but only if it still names this scene.
        if (dialog->getOwner() == this)
            dialog->setOwner(nullptr);
    }
    m_inputManager = nullptr;
    m_updateTask = nullptr;
    m_drawTask = nullptr;
    m_removalTask = nullptr;
    m_sceneComponents = nullptr;
    m_rootLayer = nullptr;
    m_animationTree = nullptr;
}

Object* Scene::create(Abstract& entry)
{
    return createFromNode<Scene>(entry);
}

void Scene::draw(Canvas& canvas)
{
    if (Surface* background = getBackground())
        canvas.copyBase(background);
}

void Scene::show()
{
    // The scene manager later switches the state between Current and Loaded, so load does not run
    // again on its account.
    if (m_state == SceneState::NeverShown) {
        load();
        m_state = SceneState::Loaded;
    }
    Dialog::show();
    // The flag keeps a repeated show from adding the input manager twice. Without a window it
    // stays false, so a later show tries again.
    if (!m_listening) {
        if (MessageListenerList* listeners = windowListeners()) {
            listeners->add(m_inputManager.get());
            m_listening = true;
        }
    }
    m_inputManager->clearEvents();
}

void Scene::hide()
{
    getInputGroup().setMembersActive(false);
    if (m_listening) {
        if (MessageListenerList* listeners = windowListeners())
            listeners->remove(m_inputManager.get());
        // Cleared even when the window is gone, so that the next show registers afresh.
        m_listening = false;
    }
    // The manager runs only the current scene's tasks, so without this call nodes marked removed
    // would linger until the scene ran again.
    m_removalTask->update(0);
}

void Scene::load()
{
    if (m_sceneComponents)
        createComponents(*m_sceneComponents);
    const DialogLibrary* library = DialogLibrary::instance();
    const Node* definition = library ? library->findDialogDefinition(getName()) : nullptr;
    // Leaving early here or below keeps the components just created and the background as it was.
    if (!definition || !definition->hasChild("scenebackground"))
        return;
    const ResourceManager* resources = ResourceManager::instance();
    if (!resources)
        return;
    Ref<Object> found = resources->getResource(definition->getValue("scenebackground")->toString(),
                                               definition->getValue("section")->toString());
    if (Surface* background = kindCast<Surface>(found.get()))
        setBackground(background);
}

Dialog* Scene::getDialog(bool modal, const std::string& key, const std::string& definitionName)
{
    // Different keys give separate dialogs of one definition: keys "a" and "b" with definition
    // "Msg" cache two, while an empty key caches one as "Msg".
    const std::string& name = key.empty() ? definitionName : key;
    // On a hit the modal argument is not applied; the dialog keeps the exclusivity it has.
    if (Dialog* cached = findCachedDialog(name)) {
        const auto open = std::find_if(m_openDialogs.begin(), m_openDialogs.end(),
                                       [cached](const Ref<Dialog>& d) { return d.get() == cached; });
        if (open != m_openDialogs.end())
            closeDialog(cached);
        return cached;
    }
    const DialogLibrary* library = DialogLibrary::instance();
    Ref<Dialog> made(library ? library->createDialogOfKind<Dialog>(definitionName) : nullptr);
    if (!made)
        return nullptr;
    made->getInputGroup().setExclusive(modal);
    made->setName(name);
    made->setOwner(this);
    // The cache's reference keeps the dialog alive once made goes out of scope; the caller gets a
    // plain pointer.
    m_dialogCache[name] = made;
    return made.get();
}

void Scene::openDialog(Dialog* dialog)
{
    if (!dialog)
        return;
    const Ref<Dialog> keep(dialog);
    m_rootLayer->addChild(dialog);
    dialog->setRemoved(false);
    // Reopening moves the dialog to the end: with A and B open, opening A again gives B, A.
    std::erase_if(m_openDialogs, [dialog](const Ref<Dialog>& d) { return d.get() == dialog; });
    m_openDialogs.emplace_back(dialog);
    m_inputManager->addHandlerGroupAtFront(&dialog->getInputGroup());
    dialog->show();
}

void Scene::closeDialog(Dialog* dialog)
{
    if (!dialog)
        return;
    // The references dropped below may be the last ones, and the dialog is still used after hide.
    const Ref<Dialog> keep(dialog);
    dialog->hide();
    dialog->setRemoved(true);
    m_inputManager->removeHandlerGroup(&dialog->getInputGroup());
    std::erase_if(m_openDialogs, [dialog](const Ref<Dialog>& d) { return d.get() == dialog; });
}

bool Scene::isDialogOpen(const std::string& name) const
{
    // Looks through the cache first, so a dialog that is open but no longer cached under this name
    // counts as not open.
    const Dialog* cached = findCachedDialog(name);
    return cached && std::any_of(m_openDialogs.begin(), m_openDialogs.end(),
                                 [cached](const Ref<Dialog>& d) { return d.get() == cached; });
}

void Scene::disposeDialog(const std::string& name)
{
    const auto found = m_dialogCache.find(name);
    if (found == m_dialogCache.end())
        return;
    const Ref<Dialog> dialog = found->second;
    closeDialog(dialog.get());
    if (dialog->getOwner() == this)
        dialog->setOwner(nullptr);
    // Erased by name, not through found, because closing may have changed the cache and left the
    // iterator invalid.
    m_dialogCache.erase(name);
}

void Scene::closeAllDialogs()
{
    // Moved out first: closing may reach the cache through a dialog's owner link.
    auto cache = std::move(m_dialogCache);
    // A moved-from map is valid but its contents are unspecified; clear makes it surely empty.
    m_dialogCache.clear();
    for (auto& [name, dialog] : cache) {
        closeDialog(dialog.get());
        if (dialog->getOwner() == this)
            dialog->setOwner(nullptr);
    }
}

Dialog* Scene::findCachedDialog(const std::string& name) const
{
    const auto found = m_dialogCache.find(name);
    return found == m_dialogCache.end() ? nullptr : found->second.get();
}

void Scene::forgetCachedDialog(const std::string& name)
{
    const auto found = m_dialogCache.find(name);
    if (found == m_dialogCache.end())
        return;
    const Ref<Dialog> dialog = found->second;
    if (dialog->getOwner() == this)
        dialog->setOwner(nullptr);
    // Nothing is closed here, unlike in disposeDialog: a dialog that is open stays in
    // m_openDialogs and on the root layer.
    m_dialogCache.erase(found);
}

} // namespace tessaly2
