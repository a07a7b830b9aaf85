/*
 * Run-loop timer callbacks and `step` both end in `tick`, which calls the target on every
 * `frameInterval_`-th tick; a null `loop_` marks a detached link.
 */
#include "Kits/HostOS/Graphics/DisplayLink.h"

#include <algorithm>

namespace hostos {

DisplayLink::DisplayLink(Target target, double refreshRate)
    : target_(std::move(target)), refreshRate_(refreshRate > 0 ? refreshRate : 60.0) {}

DisplayLink::~DisplayLink() { invalidate(); }

void DisplayLink::addToRunLoop(RunLoop& loop, Pacing pacing) {
  invalidate();
  loop_ = &loop;
  if (pacing == Pacing::Timed) timer_ = loop.addTimer(duration(), true, [this] { tick(); });
}

void DisplayLink::invalidate() {
  if (loop_ && timer_) loop_->cancel(timer_);
  timer_ = 0;
  loop_ = nullptr;
}

void DisplayLink::setFrameInterval(int ticks) { frameInterval_ = std::max(ticks, 1); }

void DisplayLink::step(int ticks) {
  // `loop_` is tested before each tick because the target may invalidate the link midway.
  for (int i = 0; i < ticks && loop_; ++i) tick();
}

void DisplayLink::tick() {
  if (++ticksSinceCall_ < frameInterval_) return;
  // Resetting before the pause check keeps the cadence running while paused.
  ticksSinceCall_ = 0;
  if (paused_ || !target_) return;
  timestamp_ = loop_->now();
  ++calls_;
  target_(*this);
}

}  // namespace hostos
