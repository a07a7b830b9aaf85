#pragma once
// Named notifications delivered to observers in the order they were added.
// `post` delivers synchronously on the posting thread. An observer removed
// during a delivery receives nothing more, not even from that delivery; one
// added during a delivery receives the next post. The center's lock is not
// held while observers run, so they may add, remove and post.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hostos {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender; not owned
  std::any userInfo;             // usually a Dictionary; anything the poster chose
};

using ObserverId = uint64_t;  // 0 is never a valid observer

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  static NotificationCenter& defaultCenter();

  // `name` empty: every name; `sender` null: every sender.
  ObserverId addObserver(const std::string& name, const void* sender, Handler handler);
  void removeObserver(ObserverId id);
  void post(const std::string& name, const void* object = nullptr, std::any userInfo = {});
  void post(const Notification& notification);

 private:
  struct Observer;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace hostos
