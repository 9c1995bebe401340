#pragma once
// Plays a recorded run in the game's view, over the game, which waits where it is until the player
// comes back. The window and the page have one; the simulator and the re-plays have none, so a row
// tapped there fetches nothing. Runs come as replay files' bytes: this layer knows no replay.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/service_slot.h"

namespace sb {

class RunViewer {
 public:
  virtual ~RunViewer() = default;
  virtual bool CanWatch() const = 0;
  // A row was tapped and its run is on its way: the time to its first frame counts from here.
  virtual void Asked() = 0;
  // Plays the run from the next frame on: "" when it will, else why it cannot, in the card's words.
  virtual std::string Watch(std::string_view replayBytes, const std::string& player) = 0;
  // The replay of this installation's best run, when one is kept and scored this.
  virtual std::optional<std::string> KeptBest(int64_t score) const = 0;
};

class NoRunViewer final : public RunViewer {
 public:
  bool CanWatch() const override { return false; }
  void Asked() override {}
  std::string Watch(std::string_view, const std::string&) override { return "runs can be watched in the game's window"; }
  std::optional<std::string> KeptBest(int64_t) const override { return std::nullopt; }
};

using InstalledRunViewer = ServiceSlot<RunViewer, NoRunViewer>;

}  // namespace sb
