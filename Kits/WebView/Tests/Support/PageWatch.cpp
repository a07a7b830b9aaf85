/*
 * Turns the engine's asynchronous reports into waits a test can assert on. Events are appended to
 * a list under a lock by the handler, and readers either copy the list or scan it from an index
 * taken before the action under test. Event and frame waits share one polling loop, while script
 * results come through a promise; pixel helpers then judge the frames.
 */
#include "Kits/WebView/Tests/Support/PageWatch.h"

#include <chrono>
#include <future>
#include <thread>

namespace webview_test {

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    // The condition is tested before the clock, so it is tried at least once even with a limit of
    // zero.
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

Rgb PixelAt(const hostos::Image& frame, double x, double y, double scale) {
  const int px = static_cast<int>(x * scale), py = static_cast<int>(y * scale);
  // A point outside the frame gives -1 in each channel instead of reading past the pixels.
  if (px < 0 || py < 0 || px >= frame.width || py >= frame.height)
    return {-1, -1, -1};
  const uint8_t* pixel = frame.pixel(px, py);
  return {pixel[0], pixel[1], pixel[2]};
}

bool Near(const Rgb& colour, const Rgb& expected, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(colour[i] - expected[i]) > tolerance)
      return false;
  return true;
}

int DarkPixels(const hostos::Image& frame, double x0, double y0, double x1, double y1, double scale) {
  int dark = 0;
  // The right and bottom edges are excluded and clipped to the frame; x0 and y0 must not be
  // negative.
  for (int y = static_cast<int>(y0 * scale); y < static_cast<int>(y1 * scale) && y < frame.height; ++y)
    for (int x = static_cast<int>(x0 * scale); x < static_cast<int>(x1 * scale) && x < frame.width; ++x) {
      const uint8_t* pixel = frame.pixel(x, y);
      dark += pixel[0] < 80 && pixel[1] < 80 && pixel[2] < 80;
    }
  return dark;
}

webview::PageRenderer::EventHandler PageWatch::handler() {
  // Captures `this`, so the PageWatch must outlive whatever calls the handler.
  return [this](const webview::PageEvent& event) {
    std::lock_guard<std::mutex> guard(lock_);
    events_.push_back(event);
  };
}

std::vector<webview::PageEvent> PageWatch::events() const {
  std::lock_guard<std::mutex> guard(lock_);
  return events_;
}

size_t PageWatch::count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return events_.size();
}

bool PageWatch::waitFor(webview::PageEvent::Kind kind, size_t from, webview::PageEvent* event, double seconds) const {
  return WaitUntil([&] {
    // Locked for one scan only, so the handler can add events between polls.
    std::lock_guard<std::mutex> guard(lock_);
    for (size_t i = from; i < events_.size(); ++i)
      if (events_[i].kind == kind) {
        if (event)
          *event = events_[i];
        return true;
      }
    return false;
  }, seconds);
}

bool FrameShowing(const webview::PageRenderer& page, const std::function<bool(const hostos::Image&)>& shows,
                  hostos::Image& frame) {
  uint64_t seen = 0;
  return WaitUntil([&] {
    const uint64_t latest = page.copyFrame(frame, seen);
    // No newer frame than the last one judged, so `shows` is not run again on the same picture.
    if (latest == seen)
      return false;
    seen = latest;
    return shows(frame);
  });
}

std::string Evaluate(webview::PageRenderer& page, const std::string& script) {
  // Shared with the callback, so an answer that comes after the timeout still finds a live
  // promise.
  auto result = std::make_shared<std::promise<std::string>>();
  std::future<std::string> value = result->get_future();
  page.evaluate(script, [result](const std::string& text) { result->set_value(text); });
  if (value.wait_for(std::chrono::duration<double>(kWaitSeconds)) != std::future_status::ready)
    return "(no answer)";
  return value.get();
}

}  // namespace webview_test
