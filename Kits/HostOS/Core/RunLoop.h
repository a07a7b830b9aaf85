#pragma once
// A run loop: the main thread's queue of tasks, delayed tasks and timers, and
// the sources (URL loading) it pumps on every turn.
//
// Threading: `post`, `postAfter`, `addTimer`, `cancel` and `stop` may be called
// from any thread; everything else, and every task, timer and source, runs on
// the thread that runs the loop. Tasks run in the order they were posted; tasks
// posted while a turn runs wait for the next turn. Due timers and delayed tasks
// run after the posted tasks, earliest first (ties in creation order).
//
// Time comes from a `Clock`: real monotonic time, or a manual clock that a test
// advances so that nothing ever sleeps.
#include <cstdint>
#include <functional>
#include <memory>

namespace hostos {

using Task = std::function<void()>;

// Seconds on a monotonic time line.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
  // A manual clock never moves while the loop waits, so the loop does not wait for it.
  virtual bool isManual() const { return false; }
};

class SteadyClock final : public Clock {
 public:
  double now() const override;
};

class ManualClock final : public Clock {
 public:
  double now() const override;
  bool isManual() const override { return true; }
  void advance(double seconds);  // seconds >= 0
 private:
  double now_ = 0;
};

// Something the loop pumps on each turn (a transfer engine, for example).
class RunLoopSource {
 public:
  virtual ~RunLoopSource() = default;
  // Does whatever work is ready; returns whether anything happened.
  virtual bool pump() = 0;
  // The longest the loop may wait before pumping again, in seconds; < 0 means idle.
  virtual double maxWait() const = 0;
  // A source whose work arrives on its own (sockets) may let the loop sleep
  // inside it: `waitForActivity` returns when its work arrives, `wakeUp` is
  // called, or the time passes. `wakeUp` may be called from any thread and
  // is not lost when it comes before the wait.
  virtual bool canWaitForActivity() const { return false; }
  virtual void waitForActivity(double seconds) {}
  virtual void wakeUp() {}
};

using TimerId = uint64_t;  // 0 is never a valid timer

class RunLoop {
 public:
  explicit RunLoop(std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The process's main loop (created on first use with a steady clock).
  static RunLoop& main();
  // Replaces the main loop's clock (tests: a manual clock). Call before
  // scheduling timers: their due times stay on the former clock's time line.
  static void setMainClock(std::shared_ptr<Clock> clock);

  Clock& clock() const { return *clock_; }
  double now() const { return clock_->now(); }

  void post(Task task);
  TimerId postAfter(double delaySeconds, Task task);
  // A timer firing every `intervalSeconds` (> 0) until cancelled; a repeating
  // timer that falls behind skips the ticks it missed.
  TimerId addTimer(double intervalSeconds, bool repeats, Task task);
  void cancel(TimerId id);

  void addSource(RunLoopSource* source);  // not owned; remove before destroying it
  void removeSource(RunLoopSource* source);

  // One turn: posted tasks, due timers, sources. When nothing ran, waits up to
  // `maxWaitSeconds` (or less, for a due timer or a busy source) for new work.
  // Returns the number of tasks, timers and source pumps that did work.
  int runOnce(double maxWaitSeconds = 0);
  // Turns until `done` holds or `timeoutSeconds` of loop-clock or real time pass.
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
  // Turns until `stop`. A `stop` while no `run` is in progress does nothing.
  void run();
  void stop();

 private:
  struct State;
  void wakeSources();  // with the state's mutex held
  std::shared_ptr<Clock> clock_;
  std::unique_ptr<State> state_;
};

}  // namespace hostos
