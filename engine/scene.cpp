#include "engine/scene.h"

#include <algorithm>

#include "engine/collider.h"
#include "engine/log.h"
#include "engine/physics_world.h"
#include "engine/tween_manager.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/world.h"

namespace sb {

namespace {
// The scene of the current World: one per game.
Scene*& CurrentScene() {
  static WorldLocal<Scene*> current;
  return *current;
}
}  // namespace

Scene::Scene() : physics_(std::make_unique<PhysicsWorld>()), tweens_(std::make_unique<TweenManager>()) {
  CurrentScene() = this;
}

Scene::~Scene() {
  Close();
  routines_.Clear();
  tweens_->Clear();
  if (CurrentScene() == this) CurrentScene() = nullptr;
}

void Scene::Close() {
  // Closing disables and destroys everything, as quitting does, so no component stays
  // subscribed to a static event after it is gone.
  for (auto& o : objects_) o->destroyRequested_ = true;
  Sweep();
}

Scene& Scene::Current() { return *CurrentScene(); }
bool Scene::HasCurrent() { return CurrentScene() != nullptr; }

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
  GameObject* object = objects_.back().get();
  if (parent) object->transform.SetParent(parent, false);
  object->activeInHierarchy_ = !parent || parent->gameObject().activeInHierarchy();
  return object;
}

void Scene::BeginBuild() {
  if (buildDepth_++ == 0) buildStart_ = objects_.size();
}

void Scene::EndBuild() {
  if (--buildDepth_ > 0) return;
  ActivateCreatedSince(buildStart_);
}

void Scene::ActivateCreatedSince(size_t firstIndex) {
  // Objects created by these hooks (a wake that clones templates) wake on their own.
  size_t end = objects_.size();
  for (size_t i = firstIndex; i < end; ++i) {
    GameObject* object = objects_[i].get();
    if (!object->activeInHierarchy_ || object->destroyRequested_) continue;
    for (size_t k = 0; k < object->components_.size() && object->activeInHierarchy_; ++k)
      EnableComponent(object->components_[k].get());
  }
}

GameObject* Scene::Instantiate(const Template& t, Transform* parent) {
  BeginBuild();
  GameObject* root = t(*this);
  if (root && parent) {
    root->transform.SetParent(parent, false);
    root->RefreshActiveInHierarchy();
  }
  EndBuild();
  return root;
}

GameObject* Scene::Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  BeginBuild();
  GameObject* root = t(*this);
  if (root) {
    if (parent) root->transform.SetParent(parent, false);
    root->transform.SetPosition(position);
    root->transform.SetRotation(rotation);
    root->RefreshActiveInHierarchy();
  }
  EndBuild();
  return root;
}

bool Scene::ByOrder(const Component* a, const Component* b) { return a->order_ < b->order_; }

void Scene::ComponentAdded(Component* c) {
  c->order_ = nextOrder_++;
  components_.push_back(c);
  if (Button* b = c->AsButton()) buttons_.push_back(b);
  if (Canvas* canvas = c->AsCanvas()) canvases_.push_back(canvas);
  physics_->Register(c);
  if (!building() && c->gameObject().activeInHierarchy()) EnableComponent(c);
}

void Scene::EnableComponent(Component* c) {
  GameObject& object = c->gameObject();
  if (!object.activeInHierarchy_ || object.destroyRequested_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    if (!object.activeInHierarchy_) return;  // the wake switched its object off
  }
  if (!c->enabled_ || c->enabledState_) return;
  c->enabledState_ = true;
  physics_->Started(c);
  if (!c->updateIsEmpty_) {
    live_.insert(std::upper_bound(live_.begin(), live_.end(), c, ByOrder), c);
    liveChanged_ = true;
  }
  if (!c->started_ && !c->queuedForStart_) {
    c->queuedForStart_ = true;
    startQueue_.push_back(c);
  }
  c->OnEnable();
}

void Scene::DisableComponent(Component* c) {
  if (!c->enabledState_) return;
  c->enabledState_ = false;
  physics_->Stopped(c);
  // Most components that stop (colliders, renderers) have no frame step and never started a
  // routine: nothing to look for in either list.
  if (!c->updateIsEmpty_) Unlive(c);
  if (c->startedRoutine_) routines_.StopAll(c);
  c->OnDisable();
}

void Scene::ActivateTree(GameObject* root) {
  if (root->activeInHierarchy_) return;
  // The whole subtree counts as active before any hook runs, so an OnEnable that looks for
  // active children (a tile finding its showing diamond) sees them.
  MarkActive(root);
  if (!building()) EnableTree(root);
}

void Scene::MarkActive(GameObject* object) {
  object->activeInHierarchy_ = true;
  for (Transform* child : object->transform.children())
    if (child->gameObject().activeSelf_ && !child->gameObject().activeInHierarchy_) MarkActive(&child->gameObject());
}

void Scene::EnableTree(GameObject* object) {
  for (size_t k = 0; k < object->components_.size() && object->activeInHierarchy_; ++k)
    EnableComponent(object->components_[k].get());
  // A hook (its own or a child's) may switch this object off again; then the rest of its subtree stays off.
  for (size_t i = 0; i < object->transform.children().size() && object->activeInHierarchy_; ++i) {
    GameObject& child = object->transform.children()[i]->gameObject();
    if (child.activeInHierarchy_) EnableTree(&child);
  }
}

void Scene::DeactivateTree(GameObject* root) {
  if (!root->activeInHierarchy_) return;
  root->activeInHierarchy_ = false;
  for (size_t k = 0; k < root->components_.size(); ++k) DisableComponent(root->components_[k].get());
  for (size_t i = 0; i < root->transform.children().size(); ++i)
    DeactivateTree(&root->transform.children()[i]->gameObject());
}

void Scene::Destroy(GameObject* object) {
  if (!object || object->destroyRequested_) return;
  MarkDestroyed(object);
  destroyPending_ = true;
}

void Scene::MarkDestroyed(GameObject* object) {
  object->destroyRequested_ = true;
  for (Transform* child : object->transform.children()) MarkDestroyed(&child->gameObject());
}

void Scene::DontDestroyOnLoad(GameObject* object) {
  // Only whole trees survive: the root of the object's tree is marked.
  Transform* t = &object->transform;
  while (t->parent()) t = t->parent();
  t->gameObject().surviveReload_ = true;
}

GameObject* Scene::FindObjectByName(std::string_view name) const {
  for (auto& o : objects_)
    if (o->name == name && !o->destroyRequested_) return o.get();
  return nullptr;
}

void Scene::RunStarts() {
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    c->queuedForStart_ = false;
    if (c->started_ || !c->enabledState_) continue;  // requeued at its next enabling
    c->started_ = true;
    c->Start();
  }
  startQueue_.clear();
}

void Scene::RunPhysics(float dt) { physics_->Step(*this, dt); }

void Scene::RunUpdates() {
  // Walks a copy: components enabled during the pass wait for the next frame, and those
  // switched off during it are skipped by their flag.
  // Copied again only when the list changed since: most frames start and stop nothing.
  if (liveChanged_) {
    // Room for as many as live_ has ever held, so a new peak mid-run copies without allocating.
    if (updatePass_.capacity() < live_.capacity()) updatePass_.reserve(live_.capacity());
    updatePass_.assign(live_.begin(), live_.end());
    liveChanged_ = false;
  }
  for (Component* c : updatePass_) {
    if (!c->enabledState_ || !c->started_) continue;
    c->Update();
    // Most components (renderers, colliders, bodies) have no frame step: once found, they are not
    // walked again. Destroys wait for the sweep, so c is still there.
    if (c->updateIsEmpty_) Unlive(c);
  }
}

void Scene::Unlive(Component* c) {
  auto at = std::lower_bound(live_.begin(), live_.end(), c, ByOrder);
  if (at != live_.end() && *at == c) {
    live_.erase(at);
    liveChanged_ = true;
  }
}

void Scene::RunRoutinesAndTweens(float now, float dt) {
  routines_.ResumeTimed(now);
  tweens_->Advance(dt);
}

void Scene::RunEndOfFrame(float now) { routines_.ResumeEndOfFrame(now); }

void Scene::EndFrame() {
  if (destroyPending_) Sweep();
  if (!pendingLoad_.empty()) ReloadNow();
}

void Scene::BroadcastApplicationPause(bool paused) {
  size_t end = components_.size();
  for (size_t i = 0; i < end; ++i) {
    Component* c = components_[i];
    if (c && c->enabledState_) c->OnApplicationPause(paused);
  }
}

void Scene::Sweep() {
  destroyPending_ = false;
  // The list's storage is kept between sweeps, so removing a finished effect allocates nothing.
  std::vector<GameObject*> doomed;
  doomed.swap(sweepScratch_);
  doomed.clear();
  for (auto& o : objects_)
    if (o->destroyRequested_) doomed.push_back(o.get());
  for (GameObject* o : doomed) {
    for (auto& c : o->components_) {
      DisableComponent(c.get());
      if (c->startedRoutine_) routines_.StopAll(c.get());
    }
  }
  for (GameObject* o : doomed)
    for (auto& c : o->components_)
      if (c->awoken_) c->OnDestroy();
  // Hooks above may have destroyed more; those go in the next sweep.
  for (GameObject* o : doomed) {
    for (auto& c : o->components_) {
      physics_->Unregister(c.get());
      c->swept_ = true;
    }
  }
  // One pass over each list, however many objects go.
  auto swept = [](const Component* c) { return c->swept_; };
  std::erase_if(components_, swept);
  std::erase_if(startQueue_, swept);
  std::erase_if(buttons_, swept);
  std::erase_if(canvases_, swept);
  for (GameObject* o : doomed) o->transform.DetachFromParent();
  for (GameObject* o : doomed)
    for (Transform* child : o->transform.children()) {
      child->parent_ = nullptr;
      child->Changed();
    }
  // Free only the objects whose hooks ran above; those destroyed by the hooks wait for the next sweep.
  std::sort(doomed.begin(), doomed.end());
  std::erase_if(objects_, [&doomed](const std::unique_ptr<GameObject>& o) {
    return std::binary_search(doomed.begin(), doomed.end(), o.get());
  });
  sweepScratch_.swap(doomed);
}

void Scene::RegisterScene(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

void Scene::LoadScene(const std::string& name) { pendingLoad_ = name; }

void Scene::LoadSceneNow(const std::string& name) {
  pendingLoad_ = name;
  ReloadNow();
}

void Scene::ReloadNow() {
  std::string name = std::move(pendingLoad_);
  pendingLoad_.clear();
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    Log::Error("Scene '" + name + "' is not registered");
    return;
  }
  for (auto& o : objects_)
    if (!o->transform.parent() && !o->surviveReload_) MarkDestroyed(o.get());
  Sweep();
  if (beforeLoad_) beforeLoad_();
  activeSceneName_ = name;
  ++loadCount_;
  BeginBuild();
  it->second(*this);
  EndBuild();
}

void Scene::DispatchTriggerEnter(Collider& self, Collider& other) {
  GameObject& object = self.gameObject();
  for (size_t k = 0; k < object.components_.size(); ++k) {
    Component* c = object.components_[k].get();
    if (c->enabledState_) c->OnTriggerEnter(other);
  }
}

void Scene::DispatchTriggerExit(Collider& self, Collider& other) {
  GameObject& object = self.gameObject();
  for (size_t k = 0; k < object.components_.size(); ++k) {
    Component* c = object.components_[k].get();
    if (c->enabledState_) c->OnTriggerExit(other);
  }
}

}  // namespace sb
