#pragma once
// Loads a web page's bytes to learn whether it loads: what the kit's view
// reports as "load completed". A page loads when its URL parses, the
// transfer ends and, for http and https, the status is below 400; anything
// else fails with a text saying why. The body is read and dropped (the
// kit draws no HTML).
//
// Thread rule: any thread; each call blocks its thread until the transfer
// ends (at most `timeoutSeconds` without progress).
#include <string>

namespace webview {

struct PageLoad {
  bool loaded = false;
  std::string error;  // empty when loaded
};

PageLoad LoadPage(const std::string& url, double timeoutSeconds = 30);

}  // namespace webview
