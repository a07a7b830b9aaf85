/*
 * Keeps observers in a list in the order they were added, guarded by a mutex. Posting copies that
 * list under the lock, then filters and calls the handlers with the lock released. A per-observer
 * flag carries a removal into deliveries already working from a copy.
 */
#include "Kits/HostOS/Core/NotificationCenter.h"

#include <atomic>
#include <mutex>

namespace hostos {

struct NotificationCenter::Observer {
  ObserverId id;
  std::string name;
  const void* sender;
  Handler handler;
  // Atomic because post reads it without the lock, possibly while another thread is removing the
  // observer.
  std::atomic<bool> removed{false};
};

struct NotificationCenter::State {
  std::mutex mutex;
  std::vector<std::shared_ptr<Observer>> observers;
  ObserverId nextId = 1;
};

NotificationCenter::NotificationCenter() : state_(std::make_unique<State>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

ObserverId NotificationCenter::addObserver(const std::string& name, const void* sender, Handler handler) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto observer = std::make_shared<Observer>();
  observer->id = state_->nextId++;
  observer->name = name;
  observer->sender = sender;
  observer->handler = std::move(handler);
  state_->observers.push_back(observer);
  return observer->id;
}

void NotificationCenter::removeObserver(ObserverId id) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  auto& list = state_->observers;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->id == id) {
      (*it)->removed = true;
      list.erase(it);
      return;
    }
  }
}

void NotificationCenter::post(const std::string& name, const void* object, std::any userInfo) {
  post(Notification{name, object, std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::shared_ptr<Observer>> snapshot;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // The copied pointers share ownership, so an observer that removes itself stays alive until
    // its handler returns.
    snapshot = state_->observers;
  }
  for (const auto& observer : snapshot) {
    if (observer->removed) continue;
    if (!observer->name.empty() && observer->name != notification.name) continue;
    // Senders are compared by address; an observer bound to a sender gets nothing from a post
    // whose object is null.
    if (observer->sender && observer->sender != notification.object) continue;
    observer->handler(notification);
  }
}

}  // namespace hostos
