#pragma once
// What the web view tests wait for: a renderer's events as the engine
// reports them, and frames that show what a test expects, each within a
// time limit generous enough for a loaded machine.
//
// Threading: events arrive on the engine's thread; everything else runs on
// the test's thread.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Kits/HostOS/Graphics/Image.h"
#include "Kits/WebView/PageRenderer.h"

namespace webview_test {

constexpr double kWaitSeconds = 30;

using Rgb = std::array<int, 3>;

// Polls `done` until it holds or `seconds` pass; whether it held.
bool WaitUntil(const std::function<bool()>& done, double seconds = kWaitSeconds);

// The RGB of the pixel at (x, y) points of a frame drawn at `scale` pixels per point.
Rgb PixelAt(const hostos::Image& frame, double x, double y, double scale);
bool Near(const Rgb& colour, const Rgb& expected, int tolerance = 8);
// Pixels within the box (points) darker than 80 in every channel: a text's ink.
int DarkPixels(const hostos::Image& frame, double x0, double y0, double x1, double y1, double scale);

class PageWatch {
 public:
  webview::PageRenderer::EventHandler handler();
  std::vector<webview::PageEvent> events() const;
  // The first event of that kind from the `from`-th on, once it came.
  bool waitFor(webview::PageEvent::Kind kind, size_t from, webview::PageEvent* event = nullptr, double seconds = kWaitSeconds) const;
  size_t count() const;

 private:
  mutable std::mutex lock_;
  std::vector<webview::PageEvent> events_;
};

// The renderer's frame once `shows` holds for it (false, with the last frame, when none did in time).
bool FrameShowing(const webview::PageRenderer& page, const std::function<bool(const hostos::Image&)>& shows,
                  hostos::Image& frame);

// The script's result, waited for.
std::string Evaluate(webview::PageRenderer& page, const std::string& script);

}  // namespace webview_test
