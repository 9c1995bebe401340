#pragma once
// A simulated full-screen advert over the held game: a countdown of the video's length, Skip
// before its end and Close after it. It holds the game's time and pauses the sounds playing, and
// gives them back when it goes. Without a player (the simulator) it answers itself.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "platform/placement_ads.h"
#include "engine/ui_button.h"
#include "engine/ui_text.h"

namespace sb {

class Button;
class Text;

class AdScreen : public Component {
 public:
  using Done = std::function<void(ShowResult)>;

  // Wired by the screen's template.
  Text* captionText = nullptr;
  Text* countdownText = nullptr;
  Button* skipButton = nullptr;
  Button* closeButton = nullptr;

  // A screen from the template in the current scene; a bare one when there is no template.
  static AdScreen* Open(const Template& screen);
  // Starts the advert; done runs once, with Skipped or Finished, as the screen goes.
  void Begin(const std::string& caption, float seconds, std::optional<ShowResult> autoAnswer, Done done);
  float remaining() const { return remaining_; }
  static constexpr float kAutoSkipSeconds = 1.0f;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Refresh();
  void End(ShowResult result);
  void Release();
  void Finish(ShowResult result);

  float remaining_ = 0, watched_ = 0;
  std::optional<ShowResult> autoAnswer_;
  Done done_;
  std::vector<Ref<AudioSource>> paused_;
};

}  // namespace sb
