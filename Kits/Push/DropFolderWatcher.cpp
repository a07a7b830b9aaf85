/*
 * Polls one path from its own thread and hands the bytes of a regular file found there to a
 * callback. The loop runs take once per pass; stop sets the flag under the mutex, wakes the wait
 * and joins.
 */
#include "Kits/Push/DropFolderWatcher.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace push {

bool DropFolderWatcher::take(const std::string& path, const Delivery& deliver) {
  struct stat info;
  // The regular-file test matters: std::remove further down would also delete an empty directory.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  std::string contents;
  {
    std::ifstream file(path, std::ios::binary);
    if (file)
      contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Removed before delivery, so a new file dropped while deliver runs is left for the next pass.
  std::remove(path.c_str());
  deliver(contents);
  return true;
}

void DropFolderWatcher::start(std::string path, Delivery deliver, std::chrono::milliseconds interval) {
  stop();
  stopping_ = false;
  thread_ = std::thread([this, path = std::move(path), deliver = std::move(deliver), interval] {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      // Unlocked during take, so stop can set the flag while a delivery is still running.
      lock.unlock();
      take(path, deliver);
      lock.lock();
      wake_.wait_for(lock, interval, [this] { return stopping_; });
    }
  });
}

void DropFolderWatcher::stop() {
  if (!thread_.joinable())
    return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace push
