#pragma once
// Watches one file path for a dropped notification: every `interval` the
// watcher thread looks for the file; when it is there its bytes are read,
// the file is removed, and the bytes go to the delivery function. A file
// should appear whole (written beside it, then renamed). A file that
// cannot be read is removed and delivered as empty.
//
// Thread rule: start and stop from one thread; `deliver` runs on the
// watcher's thread, one file at a time. Stopping (or destroying) waits for
// the thread, so nothing is delivered after it returns.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace push {

class DropFolderWatcher {
 public:
  using Delivery = std::function<void(const std::string& contents)>;

  DropFolderWatcher() = default;
  ~DropFolderWatcher() { stop(); }
  DropFolderWatcher(const DropFolderWatcher&) = delete;
  DropFolderWatcher& operator=(const DropFolderWatcher&) = delete;

  // Watches `path` (replacing any earlier watch).
  void start(std::string path, Delivery deliver,
             std::chrono::milliseconds interval = std::chrono::milliseconds(50));
  void stop();
  bool running() const { return thread_.joinable(); }

  // Takes the file now, on the caller's thread: whether one was there.
  static bool take(const std::string& path, const Delivery& deliver);

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // under mutex_
};

}  // namespace push
