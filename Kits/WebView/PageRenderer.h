#pragma once
// One page drawn offscreen by the HTML engine (HtmlEngine.h), at a size in
// points and a scale in pixels per point. It loads pages (only those
// LoadPolicy.h lets through, each load within its limits) and HTML text of
// the host's own, takes touches (a tap follows a link, a drag scrolls the
// page), runs the page's scripts and keeps the latest frame the engine drew.
// Each load of the main frame is reported as it starts and as it finishes
// or fails, with the platform's URL error; a navigation to the message
// scheme is reported as a message and not loaded.
//
// Threading: any thread. Calls are carried out on the engine's thread in
// call order, where events and script results are reported; a handler must
// not call back into the renderer (it hands the event on, e.g. to the main
// run loop). copyFrame may run on any thread. Ownership: the owner's; its
// destruction (or close) releases the engine's page, after which nothing
// more is reported.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kits/HostOS/Graphics/Image.h"
#include "Kits/HostOS/Network/UrlMessages.h"
#include "Kits/WebView/LoadPolicy.h"

namespace webview {

struct PageEvent {
  enum Kind { Started, Finished, Failed, Message };
  Kind kind = Started;
  std::string url;         // the page's (Finished, Failed); a message's text
  hostos::UrlError error;  // Failed
};

// A finger on the page; the page's own coordinates, points.
struct TouchPoint {
  enum Phase { Down, Moved, Stationary, Up };
  Phase phase = Down;
  int id = 0;
  double x = 0, y = 0;
};

class PageRenderer {
 public:
  using EventHandler = std::function<void(const PageEvent&)>;
  using ScriptResult = std::function<void(const std::string& result)>;

  // width and height: points, > 0; scale: pixels per point, > 0.
  PageRenderer(double width, double height, double scale, EventHandler handler);
  ~PageRenderer();
  PageRenderer(const PageRenderer&) = delete;
  PageRenderer& operator=(const PageRenderer&) = delete;

  // A URL that LoadPolicy.h refuses fails at once (unsupported URL).
  void load(const std::string& url);
  // `baseUrl` ("" for none) is the document's address for its relative links.
  void loadHTML(const std::string& html, const std::string& baseUrl);
  void stopLoading();
  // `done` receives the script's value as text ("" for none or an error).
  void evaluate(const std::string& script, ScriptResult done);
  void resize(double width, double height, double scale);
  // One touch event: every finger on the page, `changed` the one that moved
  // or began or ended; time in milliseconds on the touches' own clock.
  void touch(std::vector<TouchPoint> fingers, size_t changed, uint32_t timeMilliseconds);
  void setLimits(const LoadLimits& limits);
  // Pages wider than the view are zoomed out to its width once they load.
  void setZoomToFit(bool zoom);
  void close();

  // The latest frame into `image` (RGBA, rows top to bottom) when it is newer
  // than the frame numbered `after`; returns the latest frame's number (0
  // before the first).
  uint64_t copyFrame(hostos::Image& image, uint64_t after) const;

  // Engine pages made and not yet released, in the whole process.
  static int liveCount();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace webview
