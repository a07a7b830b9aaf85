#pragma once
// What the web view loads and how far a load may go. Only http and https
// pages with a host load: a URL from outside input (an item's address, a
// link on a page) never reaches the engine with another scheme, so no
// file:, data: or script URL is opened. A page speaks to the app through
// the message scheme: a navigation to "kyvex:..." is not loaded but handed
// to the app as a message, and "kyvex://close" asks the app to close the
// view. Every load must end within its limits of time and size, so that a
// page that never ends, or is huge, fails rather than holding the view.
//
// Value types and pure functions; any thread.
#include <cstddef>
#include <string>

namespace webview {

struct LoadLimits {
  double seconds = 30;              // for the page and all it loads to finish; > 0
  size_t bytes = size_t(16) << 20;  // received for the page and all it loads, together; > 0
};

enum class Destination {
  Page,     // loaded by the engine
  Message,  // handed to the app
  Refused,  // neither
};

Destination DestinationOf(const std::string& url);

// Whether a message asks the app to close the view.
bool IsCloseRequest(const std::string& message);

}  // namespace webview
