#pragma once
// The process's HTML engine: WPE WebKit, drawing each page offscreen through
// its freedesktop backend into shared-memory buffers, so that it needs no
// display server and no GPU (the engine's web processes render with Mesa's
// software rasteriser). The engine runs on a thread of its own with a GLib
// main context of its own, started on first use and kept until the process
// exits; every engine object is made, used and released on that thread. Its
// web and network processes are the engine's own programs, which it starts.
// Pages share one context whose website data (cookies, caches, storage) is
// kept in memory only.
//
// The process's end calls StopEngine before exit destroys statics: the
// engine makes process-wide objects of its own on its thread as it goes,
// and exit destroys those before it runs any handler registered earlier.
//
// Threading: RunOnEngine may be called from any thread; tasks run on the
// engine's thread in posting order. EngineContext: the engine's thread only.
// StopEngine: the thread that ends the process.
#include <functional>

typedef struct _WebKitWebContext WebKitWebContext;

namespace webview {

// Runs `task` on the engine's thread, starting the engine first if needed.
void RunOnEngine(std::function<void()> task);

// The context every page is made in; null when the engine could not start.
WebKitWebContext* EngineContext();

// Ends the engine for the rest of the process: returns once the task running
// has ended (5 s at most); no task starts afterwards, queued or posted later.
// Does nothing when the engine was never started; later calls return at once.
void StopEngine();

}  // namespace webview
