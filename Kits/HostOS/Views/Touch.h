#pragma once
// A finger on the screen and the event that carries the touches of one
// injection. A touch keeps its identity from began to ended/cancelled; its
// view is the one hit when it began. Holders that must keep a touch beyond
// its event retain it through shared_from_this. An event's allTouches are
// every touch on the screen, changed or not. Main thread only.
#include <memory>
#include <vector>

#include "Kits/HostOS/Views/Geometry.h"

namespace hostos {

class View;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

class Touch : public std::enable_shared_from_this<Touch> {
 public:
  View* view() const { return view_.lock().get(); }
  TouchPhase phase() const { return phase_; }
  int tapCount() const { return tapCount_; }
  double timestamp() const { return timestamp_; }  // seconds
  // The position in `view`'s coordinates (window coordinates when null).
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;

 private:
  friend class TestDriver;
  std::weak_ptr<View> view_;
  TouchPhase phase_ = TouchPhase::Began;
  Point location_, previousLocation_;  // window coordinates
  int tapCount_ = 1;
  double timestamp_ = 0;
};

class Event {
 public:
  const std::vector<Touch*>& allTouches() const { return touches_; }
  double timestamp() const { return timestamp_; }

 private:
  friend class TestDriver;
  std::vector<Touch*> touches_;
  double timestamp_ = 0;
};

using TouchSet = std::vector<Touch*>;

}  // namespace hostos
