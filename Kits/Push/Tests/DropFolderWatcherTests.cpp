/*
 * Exercises the watcher and the C entry points with real files in a temporary folder and real
 * threads. This program defines QueueScriptMessage itself, so messages land in g_Queued where a
 * test can read them. Tests poll for results with a time limit and stop the watcher before
 * comparing results without a lock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Kits/Push/DropFolderWatcher.h"
#include "Kits/Push/ScriptEntryPoints.h"

namespace {

// Guards g_Queued, which the watcher thread appends to while a test polls it.
std::mutex g_Lock;
std::vector<std::string> g_Queued;  // "<object> <method> <argument>"

std::string Folder() {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char folder[] = "/tmp/kyvex-push-XXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  return folder;
}

void Drop(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is fully written before
  // the rename makes it visible under the watched name.
  std::ofstream(path + ".tmp") << text;
  std::filesystem::rename(path + ".tmp", path);
}

template <typename Condition>
bool WaitFor(Condition condition) {
  // Sleeps at most 500 times 10 ms, about five seconds; the return below checks once more after
  // the last sleep.
  for (int i = 0; i < 500 && !condition(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return condition();
}

}  // namespace

extern "C" void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument) {
  std::lock_guard<std::mutex> guard(g_Lock);
  g_Queued.push_back(std::string(objectName) + " " + methodName + " " + argument);
}

TEST(DropFolderWatcher, TakesEachDroppedFileOnceAndRemovesIt) {
  std::string folder = Folder();
  std::string path = folder + "/push.json";
  std::mutex lock;
  std::vector<std::string> delivered;
  // Declared after the mutex and the vector, so it is destroyed first: its thread is joined before
  // the objects the lambda refers to go away, even when an ASSERT returns early.
  push::DropFolderWatcher watcher;
  watcher.start(path, [&](const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    delivered.push_back(text);
  }, std::chrono::milliseconds(5));
  Drop(path, "{\"message\":\"one\"}");
  // The second drop must wait for this, since a rename onto a file not yet taken would replace it
  // and lose the first message.
  ASSERT_TRUE(WaitFor([&] { std::lock_guard<std::mutex> g(lock); return delivered.size() == 1; }));
  EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(path); }));
  Drop(path, "{\"message\":\"two\"}");
  ASSERT_TRUE(WaitFor([&] { std::lock_guard<std::mutex> g(lock); return delivered.size() == 2; }));
  watcher.stop();
  EXPECT_FALSE(watcher.running());
  Drop(path, "late");
  // Six polling intervals of 5 ms, enough for a watcher still running to take the late file.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(delivered, (std::vector<std::string>{"{\"message\":\"one\"}", "{\"message\":\"two\"}"}));
  EXPECT_TRUE(std::filesystem::exists(path)) << "nothing is taken once stopped";
  std::filesystem::remove_all(folder);
}

TEST(DropFolderWatcher, AFolderInThePathsPlaceIsNotTaken) {
  std::string folder = Folder();
  std::filesystem::create_directory(folder + "/push.json");
  bool called = false;
  // Calls take directly, so the result needs no thread or waiting.
  EXPECT_FALSE(push::DropFolderWatcher::take(folder + "/push.json", [&](const std::string&) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/push.json"));
  std::filesystem::remove_all(folder);
}

TEST(PushEntryPoints, ADroppedFileGoesToTheObjectThroughTheScriptQueue) {
  std::string folder = Folder();
  KyvexPushWatch("/PushClient", (folder + "/push.json").c_str());
  Drop(folder + "/push.json", "{\"message\":\"hi\"}");
  ASSERT_TRUE(WaitFor([] { std::lock_guard<std::mutex> g(g_Lock); return !g_Queued.empty(); }));
  // Joins the watcher thread, after which g_Queued can be read without g_Lock.
  KyvexPushStopWatching();
  EXPECT_EQ(g_Queued, (std::vector<std::string>{"/PushClient OnKitNotification {\"message\":\"hi\"}"}));
  std::filesystem::remove_all(folder);
}
