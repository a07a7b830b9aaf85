#include "Kits/WebView/ScriptEntryPoints.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "Kits/HostOS/Device/Screen.h"
#include "Kits/WebView/PageLoader.h"

// The player's queue of messages to scripts (Runtime/Mono exports it).
extern "C" void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument);

namespace {

std::string Text(const char* text) { return text ? text : ""; }

struct RunningLoads {
  std::mutex lock;
  std::condition_variable idle;
  int count = 0;  // loads whose answer is not queued yet
};

RunningLoads& Loads() {
  static RunningLoads loads;
  return loads;
}

void Answer(const std::string& objectPath, const char* method, const std::string& argument) {
  QueueScriptMessage(objectPath.c_str(), method, argument.c_str());
}

}  // namespace

extern "C" void KyvexWebViewLoad(const char* objectPath, const char* url) {
  RunningLoads& loads = Loads();
  {
    std::lock_guard<std::mutex> guard(loads.lock);
    ++loads.count;
  }
  std::thread([path = Text(objectPath), page = Text(url)] {
    webview::PageLoad load = webview::LoadPage(page);
    Answer(path, "OnKitLoaded", load.loaded ? "1" : "0" + load.error);
    RunningLoads& running = Loads();
    std::lock_guard<std::mutex> guard(running.lock);
    if (--running.count == 0)
      running.idle.notify_all();
  }).detach();
}

extern "C" void KyvexWebViewEvaluate(const char* objectPath, const char*) {
  Answer(Text(objectPath), "OnKitScriptFinished", "");
}

extern "C" void KyvexWebViewPostPageMessage(const char* objectPath, const char* rawMessage) {
  Answer(Text(objectPath), "OnKitMessage", Text(rawMessage));
}

extern "C" void KyvexWebViewRequestClose(const char* objectPath) {
  Answer(Text(objectPath), "OnKitCloseRequested", "");
}

extern "C" float KyvexWebViewRootViewHeight() {
  hostos::Screen* screen = hostos::Screen::mainScreen();
  return screen ? static_cast<float>(screen->bounds().size.height) : 0.0f;
}

extern "C" void KyvexWebViewWaitForLoads() {
  RunningLoads& loads = Loads();
  std::unique_lock<std::mutex> guard(loads.lock);
  loads.idle.wait(guard, [&] { return loads.count == 0; });
}
