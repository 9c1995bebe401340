/*
 * Runs simulated advert placements on the frame time passed to Tick. Initialize starts the loads,
 * Tick counts them down, and Show takes a ready placement and gives an AdScreen a callback that
 * starts the next load when the screen ends. Outcomes are appended to queue_ and reach listeners
 * only through Tick, one notice a call, so a caller of Show hears the result in a later Tick. Save
 * and Restore carry the states, waits, flags and queue.
 */
#include "sdk/ads/simulated_placement_ads.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "sdk/ads/ad_screen.h"
#include "engine/scene.h"

namespace sb {

SimulatedPlacementAds::SimulatedPlacementAds(AdInventory inventory, std::vector<std::string> placements,
                                             Template screen)
    : inventory_(inventory), screen_(std::move(screen)) {
  // Placements start Idle, so Tick passes over them and Show refuses them until Initialize or
  // Restore changes their state.
  for (std::string& id : placements) placements_.push_back(Placement{std::move(id)});
}

void SimulatedPlacementAds::Initialize(const std::string& gameId, bool testMode) {
  // A second pass would put Ready placements back to Loading and restart their waits.
  if (initialized_) return;
  initialized_ = true;
  Log::Info("Placement adverts: game " + gameId + (testMode ? " in test mode" : ""));
  for (Placement& p : placements_) StartLoading(p);
}

void SimulatedPlacementAds::StartLoading(Placement& p) {
  // With Never the placement stays Idle, which Tick skips, so its load ends in neither a Ready nor
  // an Error notice.
  p.state = inventory_.fill == AdFill::Never ? State::Idle : State::Loading;
  p.wait = inventory_.loadSeconds;
}

bool SimulatedPlacementAds::IsReady() const {
  return !placements_.empty() && placements_.front().state == State::Ready;
}

bool SimulatedPlacementAds::IsReady(const std::string& placementId) const {
  const Placement* p = Find(placementId);
  return p && p->state == State::Ready;
}

void SimulatedPlacementAds::Show(const std::string& placementId) {
  Placement* p = Find(placementId);
  // showing_ is shared by the placements, so one advert runs at a time. A refused call still ends
  // in a Finish notice, with Failed.
  if (!p || p->state != State::Ready || showing_ || !Scene::HasCurrent()) {
    Fail(placementId, "Placement " + placementId + " is not ready");
    return;
  }
  // The placement's next advert loads once this one is over.
  p->state = State::Idle;
  // No Start is queued on this path and showing_ stays false; the next load begins at once.
  if (inventory_.outcome == AdOutcome::FailShow) {
    StartLoading(*p);
    Fail(placementId, "Placement " + placementId + " could not be shown");
    return;
  }
  showing_ = true;
  queue_.push_back({Notice::Kind::Start, placementId});
  std::optional<ShowResult> answer;
  // An empty answer leaves the ending to the player. FailShow has already returned, so only Skip
  // and Finish get here.
  if (!inventory_.interactive) answer = inventory_.outcome == AdOutcome::Skip ? ShowResult::Skipped : ShowResult::Finished;
  // The callback keeps its own copy of the id and looks the placement up again. It also holds
  // this, so the network must outlive the screen.
  AdScreen::Open(screen_)->Begin("Placement \"" + placementId + "\"", inventory_.videoSeconds, answer,
                                                   [this, placementId](ShowResult result) {
                                                     showing_ = false;
                                                     if (Placement* shown = Find(placementId)) StartLoading(*shown);
                                                     queue_.push_back({Notice::Kind::Finish, placementId, result});
                                                   });
}

nlohmann::json SimulatedPlacementAds::Save() const {
  nlohmann::json placements = nlohmann::json::array(), notices = nlohmann::json::array();
  // Entries are positional and Restore reads the same indices. Enums are stored as numbers, so
  // reordering their values changes what saved data means.
  for (const Placement& p : placements_) placements.push_back({static_cast<int>(p.state), p.wait});
  for (const Notice& n : queue_) notices.push_back({static_cast<int>(n.kind), static_cast<int>(n.result), n.text});
  return {{"initialized", initialized_}, {"showing", showing_}, {"placements", placements}, {"notices", notices}};
}

bool SimulatedPlacementAds::Restore(const nlohmann::json& saved) {
  // All checks come before the first member is written, so a false return leaves the network as it
  // was.
  if (!saved.is_object() || !saved.contains("placements") || !saved.contains("notices") ||
      !saved.contains("initialized") || !saved.contains("showing"))
    return false;
  const nlohmann::json& placements = saved["placements"];
  const nlohmann::json& notices = saved["notices"];
  if (!placements.is_array() || placements.size() != placements_.size() || !notices.is_array() ||
      notices.size() > kMaxSavedNotices || !saved["initialized"].is_boolean() || !saved["showing"].is_boolean())
    return false;
  // The limits passed in are enum sizes: state 3 is Empty and passes, 4 is refused. A new
  // enumerator needs a higher limit.
  auto small = [](const nlohmann::json& v, int below) { return v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < below; };
  for (size_t i = 0; i < placements_.size(); ++i) {
    const nlohmann::json& p = placements[i];
    // Negative waits are accepted because a finished countdown can leave one: 0.01 less a 0.016
    // frame is -0.006.
    if (!p.is_array() || p.size() != 2 || !small(p[0], 4) || !p[1].is_number() || !std::isfinite(p[1].get<double>()))
      return false;
  }
  std::deque<Notice> queue;
  for (const nlohmann::json& n : notices) {
    if (!n.is_array() || n.size() != 3 || !small(n[0], 4) || !small(n[1], 3) || !n[2].is_string() ||
        n[2].get_ref<const std::string&>().size() > kMaxSavedNoticeBytes)
      return false;
    queue.push_back({static_cast<Notice::Kind>(n[0].get<int>()), n[2].get<std::string>(), static_cast<ShowResult>(n[1].get<int>())});
  }
  for (size_t i = 0; i < placements_.size(); ++i) {
    placements_[i].state = static_cast<State>(placements[i][0].get<int>());
    placements_[i].wait = placements[i][1].get<float>();
  }
  queue_ = std::move(queue);
  initialized_ = saved["initialized"].get<bool>();
  showing_ = saved["showing"].get<bool>();
  return true;
}

void SimulatedPlacementAds::Fail(const std::string& id, const std::string& message) {
  // Error goes ahead of Finish, and the pair takes two Ticks to deliver.
  queue_.push_back({Notice::Kind::Error, message});
  queue_.push_back({Notice::Kind::Finish, id, ShowResult::Failed});
}

void SimulatedPlacementAds::AddListener(PlacementAdsListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void SimulatedPlacementAds::RemoveListener(PlacementAdsListener* listener) { std::erase(listeners_, listener); }

void SimulatedPlacementAds::Tick(float dt) {
  for (Placement& p : placements_) {
    if (p.state != State::Loading) continue;
    // With a wait of 1.0 and frames of 0.25, the fourth Tick reaches 0 and loads; if the queue was
    // empty, Ready is delivered in that same call.
    p.wait -= dt;
    if (p.wait <= 0) Loaded(p);
  }
  if (queue_.empty()) return;
  Notice notice = std::move(queue_.front());
  // Removed before delivery, so a listener that calls Show or Save sees the queue without this
  // notice.
  queue_.pop_front();
  Deliver(notice);
}

void SimulatedPlacementAds::Loaded(Placement& p) {
  if (inventory_.fill == AdFill::FailLoad) {
    // Nothing here reloads an Empty placement: Tick skips it and Show refuses it.
    p.state = State::Empty;
    queue_.push_back({Notice::Kind::Error, "No fill for placement " + p.id});
    return;
  }
  p.state = State::Ready;
  queue_.push_back({Notice::Kind::Ready, p.id});
}

// Listeners may come and go while one is being told; each is asked only while registered.
void SimulatedPlacementAds::Deliver(const Notice& notice) {
  // The copy keeps the loop valid when a callback changes listeners_. A listener added meanwhile
  // first hears the next notice.
  std::vector<PlacementAdsListener*> snapshot = listeners_;
  for (PlacementAdsListener* l : snapshot) {
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
    switch (notice.kind) {
      case Notice::Kind::Ready: l->OnPlacementReady(notice.text); break;
      case Notice::Kind::Error: l->OnPlacementError(notice.text); break;
      case Notice::Kind::Start: l->OnPlacementStart(notice.text); break;
      case Notice::Kind::Finish: l->OnPlacementFinish(notice.text, notice.result); break;
    }
  }
}

SimulatedPlacementAds::Placement* SimulatedPlacementAds::Find(const std::string& id) {
  // The pointer stays good because only the constructor adds to placements_.
  for (Placement& p : placements_)
    if (p.id == id) return &p;
  return nullptr;
}

const SimulatedPlacementAds::Placement* SimulatedPlacementAds::Find(const std::string& id) const {
  return const_cast<SimulatedPlacementAds*>(this)->Find(id);
}

}  // namespace sb
