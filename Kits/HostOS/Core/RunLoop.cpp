/*
 * Runs posted tasks, timers and pumped sources in sequence on the thread that turns the loop.
 * `runOnce` is the core: it runs the tasks, then the due timers, then pumps the sources, and
 * sleeps only if none of them did work; `run` and `runUntil` repeat it. One mutex guards the
 * queues, and it is released before a task or pump runs so that these can call back into the loop.
 * `post`, `addTimer` and `stop` wake both the condition variable and the sources, since the loop
 * may be sleeping in either.
 */
#include "Kits/HostOS/Core/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace hostos {

double SteadyClock::now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double ManualClock::now() const { return now_; }
void ManualClock::advance(double seconds) {
  if (seconds > 0) now_ += seconds;
}

struct RunLoop::State {
  struct Timer {
    double due;
    double interval;  // 0 for a one-shot
    Task task;
  };
  // Timers ordered by due time, then by id (creation order).
  using TimerKey = std::pair<double, TimerId>;

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> tasks;
  std::map<TimerKey, Timer> timers;
  // Holds the same ids as `timers`, with the due time that forms part of the key there; change
  // both under one lock, or `cancel` misses the timer.
  std::map<TimerId, double> dueOf;  // id -> due, to find a timer by id
  std::vector<RunLoopSource*> sources;
  TimerId nextId = 1;
  bool stopRequested = false;
  int runDepth = 0;  // nested `run` calls in progress
};

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)), state_(std::make_unique<State>()) {}
RunLoop::~RunLoop() = default;

namespace {
std::unique_ptr<RunLoop>& mainLoopSlot() {
  static std::unique_ptr<RunLoop> loop;
  return loop;
}
std::mutex& mainLoopMutex() {
  static std::mutex mutex;
  return mutex;
}
}  // namespace

RunLoop& RunLoop::main() {
  std::lock_guard<std::mutex> lock(mainLoopMutex());
  if (!mainLoopSlot()) mainLoopSlot() = std::make_unique<RunLoop>();
  return *mainLoopSlot();
}

void RunLoop::setMainClock(std::shared_ptr<Clock> clock) {
  RunLoop& loop = main();
  std::lock_guard<std::mutex> lock(loop.state_->mutex);
  loop.clock_ = std::move(clock);
}

void RunLoop::post(Task task) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
    wakeSources();
  }
  state_->wake.notify_all();
}

// As the mutex is held and not recursive, a source's `wakeUp` must not call back into loop methods
// that lock it.
void RunLoop::wakeSources() {
  for (RunLoopSource* source : state_->sources) source->wakeUp();
}

TimerId RunLoop::postAfter(double delaySeconds, Task task) {
  return addTimer(std::max(delaySeconds, 0.0), false, std::move(task));
}

TimerId RunLoop::addTimer(double intervalSeconds, bool repeats, Task task) {
  TimerId id;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    id = state_->nextId++;
    const double due = clock_->now() + std::max(intervalSeconds, 0.0);
    // The floor keeps a repeating timer's interval above 0, the value that marks a one-shot.
    const double interval = repeats ? std::max(intervalSeconds, 1e-6) : 0.0;
    state_->timers.emplace(State::TimerKey{due, id}, State::Timer{due, interval, std::move(task)});
    state_->dueOf[id] = due;
    wakeSources();
  }
  state_->wake.notify_all();
  return id;
}

void RunLoop::cancel(TimerId id) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto found = state_->dueOf.find(id);
  // An unknown id, or a one-shot that has already fired, is ignored.
  if (found == state_->dueOf.end()) return;
  state_->timers.erase(State::TimerKey{found->second, id});
  state_->dueOf.erase(found);
}

void RunLoop::addSource(RunLoopSource* source) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (std::find(state_->sources.begin(), state_->sources.end(), source) == state_->sources.end())
    state_->sources.push_back(source);
}

void RunLoop::removeSource(RunLoopSource* source) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  std::erase(state_->sources, source);
}

int RunLoop::runOnce(double maxWaitSeconds) {
  int worked = 0;
  std::deque<Task> tasks;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Taking the whole batch at once leaves an empty queue for tasks posted during this turn.
    tasks.swap(state_->tasks);
  }
  for (Task& task : tasks) {
    task();
    ++worked;
  }

  // Due timers, one at a time, so a timer may cancel another.
  const double now = clock_->now();
  for (;;) {
    Task task;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      auto first = state_->timers.begin();
      if (first == state_->timers.end() || first->first.first > now) break;
      const TimerId id = first->first.second;
      State::Timer timer = std::move(first->second);
      state_->timers.erase(first);
      // Copied, not moved, because a repeating timer needs its task again. It is rescheduled
      // before the task runs, so the task can cancel its own timer.
      task = timer.task;
      if (timer.interval > 0) {
        double next = timer.due + timer.interval;
        // Due at 10 with interval 1 and `now` at 13.5, the next tick would be 11, already past, so
        // it becomes 14.5 and the missed ticks are dropped.
        if (next <= now) next = now + timer.interval;
        state_->dueOf[id] = next;
        state_->timers.emplace(State::TimerKey{next, id}, State::Timer{next, timer.interval, std::move(timer.task)});
      } else {
        state_->dueOf.erase(id);
      }
    }
    task();
    ++worked;
  }

  std::vector<RunLoopSource*> sources;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    sources = state_->sources;
  }
  double sourceWait = -1;
  for (RunLoopSource* source : sources) {
    if (source->pump()) ++worked;
    const double wait = source->maxWait();
    // Keeps the shortest wait of the sources that are not idle: -1, 0.2 and 0.05 give 0.05.
    if (wait >= 0 && (sourceWait < 0 || wait < sourceWait)) sourceWait = wait;
  }
  if (worked > 0 || maxWaitSeconds <= 0) return worked;

  std::unique_lock<std::mutex> lock(state_->mutex);
  double wait = maxWaitSeconds;
  if (sourceWait >= 0) wait = std::min(wait, sourceWait);
  if (!state_->timers.empty() && !clock_->isManual())
    wait = std::min(wait, std::max(state_->timers.begin()->first.first - clock_->now(), 0.0));
  // Checked again under the lock, because a task or stop that came since the queue was emptied has
  // already sent its notification; sleeping now would miss it.
  if (!state_->tasks.empty() || state_->stopRequested || wait <= 0) return worked;
  // A source that can sleep until its own work arrives waits for the loop.
  for (RunLoopSource* source : sources) {
    if (!source->canWaitForActivity()) continue;
    // Released first, or `post` from another thread would block on the mutex and could not wake
    // the source.
    lock.unlock();
    source->waitForActivity(wait);
    return worked;
  }
  state_->wake.wait_for(lock, std::chrono::duration<double>(wait));
  return worked;
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  const SteadyClock real;
  const double realStart = real.now();
  const double loopStart = clock_->now();
  while (!done()) {
    // The larger of the two ends the wait, so a manual clock that nobody advances still times out
    // in real time.
    const double elapsed = std::max(real.now() - realStart, clock_->now() - loopStart);
    if (elapsed >= timeoutSeconds) return false;
    // Short slices let `done` be tested again even when its condition changes without waking the
    // loop.
    runOnce(std::min(0.05, timeoutSeconds - elapsed));
  }
  return true;
}

void RunLoop::run() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->runDepth;
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (state_->stopRequested) {
        // The request is used up here, so with nested runs one `stop` ends only the innermost.
        state_->stopRequested = false;
        --state_->runDepth;
        return;
      }
    }
    runOnce(0.25);
  }
}

void RunLoop::stop() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (state_->runDepth == 0) return;  // only a running loop can be stopped
    state_->stopRequested = true;
    wakeSources();
  }
  state_->wake.notify_all();
}

}  // namespace hostos
