#pragma once
// Resumes the routines of one scene: timed waits at the routine step of the frame, end-of-frame
// waits after drawing. Stopping a component's routines destroys their frames at once.
#include <limits>
#include <vector>

#include "engine/routine.h"

namespace sb {

class Component;

class RoutineScheduler {
 public:
  ~RoutineScheduler();

  // Runs the routine up to its first wait, then keeps it until it finishes or is stopped.
  void Start(Component* owner, Routine routine, float now);
  void StopAll(const Component* owner);
  // Most frames end no wait: then neither pass looks at the routines one by one, and the look
  // that tells is made where the frame calls.
  void ResumeTimed(float now) {
    if (resuming_ == 0 && now < earliestTimed_) return;
    ResumeWhere<WaitKind::Seconds>(now);
  }
  void ResumeEndOfFrame(float now) {
    if (resuming_ == 0 && !endOfFrameWaits_) return;
    ResumeWhere<WaitKind::EndOfFrame>(now);
  }
  void Clear();
  size_t Count() const;

 private:
  struct Entry {
    Component* owner;
    Routine::Handle handle;
    // When its timed wait ends; infinity while it waits for anything else, is stopped or has
    // ended, so a pass over the timed waits passes over every entry not due at one comparison.
    float resumeAt;
    bool stopRequested;
    // What the routine waits for, copied from its frame as it suspends: a pass over the entries
    // then reads none of the routines' frames but those it resumes.
    WaitKind waitKind = WaitKind::None;
  };
  // Resumes one entry; returns false when the routine has finished or was stopped.
  bool Step(size_t index, float now);
  template <WaitKind kind>
  void ResumeWhere(float now);
  void Compact();
  bool IsRunning(Routine::Handle h) const;
  // A timed wait began, to end at that clock.
  void NoteTimedWait(float resumeAt);

  std::vector<Entry> entries_;
  int resuming_ = 0;
  std::vector<Routine::Handle> running_;  // routines whose code is on the call stack now
  bool dirty_ = false;
  // No timed wait ends before this clock (NaN: one might at any time), and whether any routine
  // waits for the end of the frame: a frame in which none is due skips the pass over them all.
  float earliestTimed_ = std::numeric_limits<float>::infinity();
  bool endOfFrameWaits_ = false;
};

}  // namespace sb
