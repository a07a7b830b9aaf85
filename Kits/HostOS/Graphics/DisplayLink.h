#pragma once
// The display's frame clock. Each refresh tick counts toward `frameInterval`;
// every `frameInterval`-th tick calls the target unless the link is paused.
//
// Pacing: `Timed` ticks from a repeating run-loop timer at the refresh rate
// (real time); `Stepped` ticks only when `step` is called, so tests drive
// frames one at a time without sleeping. Everything runs on the run loop's
// thread; the target may pause, resume or invalidate the link.
#include <functional>

#include "Kits/HostOS/Core/RunLoop.h"

namespace hostos {

class DisplayLink {
 public:
  enum class Pacing { Timed, Stepped };
  using Target = std::function<void(DisplayLink&)>;

  explicit DisplayLink(Target target, double refreshRate = 60.0);  // refreshRate: Hz, > 0
  ~DisplayLink();
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  void addToRunLoop(RunLoop& loop, Pacing pacing);
  void invalidate();  // no more calls; the link leaves its run loop

  int frameInterval() const { return frameInterval_; }
  void setFrameInterval(int ticks);  // values below 1 count as 1
  bool paused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }

  // The time of the last call, in loop-clock seconds, and one refresh period.
  double timestamp() const { return timestamp_; }
  double duration() const { return 1.0 / refreshRate_; }
  long long callCount() const { return calls_; }

  // Stepped pacing: runs `ticks` refresh ticks now.
  void step(int ticks = 1);

 private:
  void tick();

  Target target_;
  double refreshRate_;
  RunLoop* loop_ = nullptr;
  TimerId timer_ = 0;
  int frameInterval_ = 1;
  int ticksSinceCall_ = 0;
  bool paused_ = false;
  double timestamp_ = 0;
  long long calls_ = 0;
};

}  // namespace hostos
