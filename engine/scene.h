#pragma once
// The one scene: it owns every object, runs the hooks in a fixed order and sweeps destroyed
// objects at the end of the frame. Collections are never changed while they are walked:
// creations append (and are walked from the next pass), destroys are marked and swept.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/routine_scheduler.h"

namespace sb {

class PhysicsWorld;
class TweenManager;
class Button;
class Canvas;
class Collider;
class Rigidbody;

// A template builds a fresh object tree with its editor values and returns its root.
using Template = std::function<GameObject*(Scene&)>;
// A scene builder creates the objects of a scene.
using SceneBuilder = std::function<void(Scene&)>;

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  // Disables and destroys every object with its hooks; the destructor does it if nobody did.
  void Close();

  // The scene game code runs in (there is one at a time).
  static Scene& Current();
  static bool HasCurrent();

  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Clones a template: no parent and the template's own placement, or under a parent, or at a
  // world position and rotation. The clone wakes and enables at once when it is active.
  GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
  GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Removed at the end of the frame, with its descendants.
  void Destroy(GameObject* object);
  void DontDestroyOnLoad(GameObject* object);

  // Groups creations so that hooks run only once the whole tree exists (scene loads, templates).
  void BeginBuild();
  void EndBuild();

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_)
      if (c && (includeInactive || c->gameObject().activeInHierarchy()))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    for (Component* c : components_)
      if (c && (includeInactive || c->gameObject().activeInHierarchy()))
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  GameObject* FindObjectByName(std::string_view name) const;

  // Scenes by name; a load asked for during a frame happens at its end.
  void RegisterScene(std::string name, SceneBuilder builder);
  void LoadScene(const std::string& name);
  void LoadSceneNow(const std::string& name);
  const std::string& activeSceneName() const { return activeSceneName_; }
  int loadCount() const { return loadCount_; }
  // Runs at every load once the previous scene's objects are gone (their OnDestroy has run) and
  // before the new ones are built: what survives the load is then as the new scene finds it.
  void SetBeforeLoad(std::function<void()> hook) { beforeLoad_ = std::move(hook); }

  // Frame steps, called by the game loop in this order.
  void RunStarts();
  void RunPhysics(float dt);
  void RunUpdates();
  void RunRoutinesAndTweens(float now, float dt);
  void RunEndOfFrame(float now);
  void EndFrame();
  void BroadcastApplicationPause(bool paused);

  RoutineScheduler& routines() { return routines_; }
  PhysicsWorld& physics() { return *physics_; }
  TweenManager& tweens() { return *tweens_; }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t componentCount() const { return components_.size(); }
  // Every button and canvas in creation order, active or not (the order FindObjectsOfType gives).
  const std::vector<Button*>& buttons() const { return buttons_; }
  const std::vector<Canvas*>& canvases() const { return canvases_; }

  // Hook dispatch, used by GameObject and Component.
  void ActivateTree(GameObject* root);
  void DeactivateTree(GameObject* root);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  // Out of the frame pass: switched off, or found to have no Update of its own.
  void Unlive(Component* c);
  void ComponentAdded(Component* c);
  bool building() const { return buildDepth_ > 0; }

  void DispatchTriggerEnter(Collider& self, Collider& other);
  void DispatchTriggerExit(Collider& self, Collider& other);

  // Creation order, which is update order; ties never depend on where objects lie in memory.
  static bool ByOrder(const Component* a, const Component* b);

 private:
  void ActivateCreatedSince(size_t firstIndex);
  void MarkActive(GameObject* object);
  void EnableTree(GameObject* object);
  void Sweep();
  void ReloadNow();
  void MarkDestroyed(GameObject* object);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;
  std::vector<Component*> startQueue_;
  std::vector<Button*> buttons_;
  std::vector<Canvas*> canvases_;
  // Enabled components in creation order, and the copy one update pass walks.
  std::vector<Component*> live_, updatePass_;
  bool liveChanged_ = false;  // since updatePass_ was copied from it
  uint64_t nextOrder_ = 0;
  std::vector<GameObject*> sweepScratch_;
  RoutineScheduler routines_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<TweenManager> tweens_;
  std::map<std::string, SceneBuilder> builders_;
  std::string activeSceneName_;
  std::string pendingLoad_;
  int buildDepth_ = 0;
  size_t buildStart_ = 0;
  bool destroyPending_ = false;
  int loadCount_ = 0;
  std::function<void()> beforeLoad_;
};

}  // namespace sb
