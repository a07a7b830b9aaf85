#include "Kits/WebView/HtmlEngine.h"

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "Kits/HostOS/Core/SystemLog.h"

namespace webview {
namespace {

constexpr const char* kBackendLibrary = "libWPEBackend-fdo-1.0.so.1";

class Engine;
std::atomic<Engine*> gMadeEngine{nullptr};  // set once the engine is made

class Engine {
 public:
  // Made once and never destroyed: its thread runs until the process ends it.
  static Engine& instance() {
    static Engine* engine = new Engine;
    return *engine;
  }

  void post(std::function<void()> task) {
    std::lock_guard<std::mutex> guard(lock_);
    tasks_.push_back(std::move(task));
    if (drainAttached_)
      return;
    // One source drains the queue; it is attached (never run inline, even
    // from the engine's own thread) so that a task never runs inside another.
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, &Engine::drain, this, nullptr);
    g_source_attach(source, context_);
    g_source_unref(source);
    drainAttached_ = true;
  }

  WebKitWebContext* webContext() const { return webContext_; }

  // Ends the loop and waits (a bounded time, should a task be stuck in the
  // engine) until no task can run any more; tasks still queued are dropped.
  // The loop is quit from a source of its own as well, as a quit before the
  // loop has started would be lost. The thread itself is let go, not joined:
  // as it ends, the engine's per-thread clean-up waits for work it hands to
  // other threads, which never comes while the process exits, so a join
  // would hang the exit for good. Later calls return at once.
  void stop() {
    std::unique_lock<std::mutex> guard(lock_);
    if (!stopped_) {
      stopped_ = true;
      GSource* quitter = g_idle_source_new();
      g_source_set_priority(quitter, G_PRIORITY_HIGH);
      g_source_set_callback(quitter, &Engine::quit, loop_, nullptr);
      g_source_attach(quitter, context_);
      g_source_unref(quitter);
      g_main_loop_quit(loop_);
    }
    loopEndedSignal_.wait_for(guard, std::chrono::seconds(5), [this] { return loopEnded_; });
    if (thread_.joinable())
      thread_.detach();
  }

 private:
  Engine() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    post([this] { start(); });
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
      std::lock_guard<std::mutex> guard(lock_);
      loopEnded_ = true;
      loopEndedSignal_.notify_all();
    });
    // No engine code may run while the process's statics are destroyed. The
    // process's end stops the engine first (StopEngine): this handler, made
    // before the engine's own process-wide objects, would run after exit
    // had destroyed them.
    std::atexit([] { instance().stop(); });
    gMadeEngine.store(this);
  }

  // The backend and the shared context, made on the engine's thread: the
  // backend's compositor attaches to that thread's context.
  void start() {
    if (!wpe_loader_init(kBackendLibrary) || !wpe_fdo_initialize_shm()) {
      hostos::systemLog("web view: the HTML engine's offscreen backend (%s) did not start", kBackendLibrary);
      return;
    }
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    webContext_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // Nothing is kept between loads: each page comes from its server.
    webkit_web_context_set_cache_model(webContext_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  }

  static gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }

  static gboolean drain(gpointer self) {
    auto* engine = static_cast<Engine*>(self);
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> guard(engine->lock_);
        if (engine->tasks_.empty() || engine->stopped_) {
          engine->drainAttached_ = false;
          return G_SOURCE_REMOVE;
        }
        task = std::move(engine->tasks_.front());
        engine->tasks_.pop_front();
      }
      task();
    }
  }

  GMainContext* context_;
  GMainLoop* loop_;
  WebKitWebContext* webContext_ = nullptr;  // null when the engine did not start
  std::mutex lock_;
  std::deque<std::function<void()>> tasks_;
  bool drainAttached_ = false;  // a drain source is attached and has not emptied the queue
  bool stopped_ = false;        // the process's end has stopped the engine: no task starts
  bool loopEnded_ = false;      // the thread's loop has returned: no task runs any more
  std::condition_variable loopEndedSignal_;
  std::thread thread_;
};

}  // namespace

void RunOnEngine(std::function<void()> task) { Engine::instance().post(std::move(task)); }

WebKitWebContext* EngineContext() { return Engine::instance().webContext(); }

void StopEngine() {
  if (Engine* engine = gMadeEngine.load())
    engine->stop();
}

}  // namespace webview
