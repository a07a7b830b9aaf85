/*
 * Gives each managed view a native web view and carries calls one way and answers the other. A
 * call names its view by an integer handle, looked up in one table; an answer leaves through the
 * view's delegate, or a script's callback, as a queued message to the object path given at
 * creation. Frames are not queued: the caller polls for them with the number of the last frame it
 * has. The table has no lock, so the calls must stay on one thread.
 */
#include "Kits/WebView/ScriptEntryPoints.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Device/Screen.h"
#include "Kits/HostOS/Views/Window.h"
#include "Kits/WebView/WebView.h"

// The player's queue of messages to scripts (Runtime/Mono exports it).
extern "C" void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument);

namespace {

// Constructing a std::string from a null pointer is undefined, so null becomes empty text here.
std::string Text(const char* text) { return text ? text : ""; }

// Passed as a C string, an argument ends at its first NUL character; the pointers are good only
// until the call returns.
void Answer(const std::string& objectPath, const char* method, const std::string& argument) {
  QueueScriptMessage(objectPath.c_str(), method, argument.c_str());
}

// Hands a native view's reports to its managed view.
class ManagedViewDelegate : public webview::WebViewDelegate {
 public:
  explicit ManagedViewDelegate(std::string objectPath) : objectPath(std::move(objectPath)) {}
  const std::string objectPath;

  void webViewDidFinishLoad(webview::WebView&) override { Answer(objectPath, "OnKitLoaded", "1"); }
  void webViewDidFailLoadWithError(webview::WebView&, const hostos::UrlError& error) override {
    // The first character is the status and the rest the text, so a receiver must split off
    // exactly one character.
    Answer(objectPath, "OnKitLoaded", "0" + error.localizedDescription);
  }
  void webViewDidReceiveMessage(webview::WebView&, const std::string& message) override {
    // A close request is queued with an empty argument; its own text is dropped.
    if (webview::IsCloseRequest(message))
      Answer(objectPath, "OnKitCloseRequested", "");
    else
      Answer(objectPath, "OnKitMessage", message);
  }
};

// Members are destroyed in reverse order, so the view goes before the delegate it points to.
struct ManagedView {
  std::unique_ptr<ManagedViewDelegate> delegate;
  std::shared_ptr<webview::WebView> view;
};

std::map<int, ManagedView>& Views() {
  static std::map<int, ManagedView> views;
  return views;
}

// The pointer stays good while other views come and go, since map nodes do not move, but not past
// this view's release.
webview::WebView* Find(int handle) {
  auto found = Views().find(handle);
  return found == Views().end() ? nullptr : found->second.view.get();
}

// The root view's bounds: the main screen's, in points.
hostos::Rect RootBounds() {
  const hostos::Screen* screen = hostos::Screen::mainScreen();
  return screen ? screen->bounds() : hostos::Rect{};
}

}  // namespace

extern "C" int KyvexWebViewCreate(const char* objectPath) {
  static int lastHandle = 0;
  ManagedView entry{std::make_unique<ManagedViewDelegate>(Text(objectPath)),
                    std::make_shared<webview::WebView>(RootBounds())};
  entry.view->delegate = entry.delegate.get();
  // Handles count up from 1 and are not reused, so 0 names no view and a stale handle cannot reach
  // a newer one.
  Views().emplace(++lastHandle, std::move(entry));
  return lastHandle;
}

extern "C" void KyvexWebViewRelease(int view) {
  auto found = Views().find(view);
  if (found == Views().end())
    return;
  // The view holds a bare pointer to the delegate, which dies with the entry. Clearing it first
  // matters because another holder of the shared view could keep it alive after the erase.
  found->second.view->delegate = nullptr;
  found->second.view->removeFromSuperview();
  Views().erase(found);
}

extern "C" void KyvexWebViewLoad(int view, const char* url) {
  webview::WebView* web = Find(view);
  if (!web)
    return;
  std::string error;
  // Text that does not parse is answered as a failed load during this call, so a caller must be
  // ready for OnKitLoaded before it returns.
  if (std::optional<hostos::Url> parsed = hostos::Url::parse(Text(url), &error))
    web->loadRequest(hostos::UrlRequest(*parsed));
  else
    web->delegate->webViewDidFailLoadWithError(*web, hostos::urlErrorWithCode(hostos::UrlError::BadURL));
}

extern "C" void KyvexWebViewEvaluate(int view, const char* script) {
  webview::WebView* web = Find(view);
  if (!web)
    return;
  // The path is copied into the callback, so a result arriving after the release still has a valid
  // name to go to. Indexing the table adds no entry here, because Find has already found the
  // handle.
  web->evaluateJavaScript(Text(script), [path = Views()[view].delegate->objectPath](const std::string& result) {
    Answer(path, "OnKitScriptFinished", result);
  });
}

extern "C" void KyvexWebViewSetInsets(int view, int top, int left, int bottom, int right) {
  webview::WebView* web = Find(view);
  if (!web)
    return;
  const hostos::Rect root = RootBounds();
  // With a 400 x 800 root at the origin and insets of top 50, left 10, bottom 100, right 10, the
  // frame is 380 x 650 at (10, 50).
  web->setFrame(hostos::makeRect(root.origin.x + left, root.origin.y + top, root.size.width - left - right,
                                 root.size.height - top - bottom));
  web->layoutIfNeeded();
}

extern "C" void KyvexWebViewShow(int view) {
  auto found = Views().find(view);
  hostos::Application* application = hostos::Application::shared();
  hostos::Window* window = application ? application->keyWindow() : nullptr;
  // Without a key window nothing happens and nothing is remembered; the caller has to show the
  // view again later.
  if (found != Views().end() && window)
    window->addSubview(found->second.view);
}

extern "C" void KyvexWebViewHide(int view) {
  if (webview::WebView* web = Find(view))
    web->removeFromSuperview();
}

// `frameNumber` is read and written, so it must be set before the first call; 0 accepts any frame.
extern "C" int KyvexWebViewCopyFrame(int view, uint8_t* pixels, int capacity, int* width, int* height,
                                     int64_t* frameNumber) {
  webview::WebView* web = Find(view);
  if (!web)
    return 0;
  hostos::Image frame;
  const uint64_t number = web->copyFrame(frame, static_cast<uint64_t>(*frameNumber));
  if (number <= static_cast<uint64_t>(*frameNumber) || frame.empty())
    return 0;
  const int count = frame.width * frame.height;
  *width = frame.width;
  *height = frame.height;
  // A 100 x 50 frame with room for 4000 pixels returns 5000 with the size set but nothing copied.
  // The frame number stays as it was, so a second call with a larger buffer still gets a frame.
  // The caller compares the result with its capacity to tell the cases apart.
  if (count > capacity)
    return count;
  const size_t rowBytes = static_cast<size_t>(frame.width) * 4;
  // Flips the rows: in a frame of height 3, source row 0 lands in row 2.
  for (int y = 0; y < frame.height; ++y)
    std::memcpy(pixels + static_cast<size_t>(frame.height - 1 - y) * rowBytes, frame.pixel(0, y), rowBytes);
  *frameNumber = static_cast<int64_t>(number);
  return count;
}

extern "C" float KyvexWebViewRootViewHeight() { return static_cast<float>(RootBounds().size.height); }

extern "C" int KyvexWebViewCount() { return static_cast<int>(Views().size()); }
