/*
 * Judges a URL by its parsed scheme and host alone, so text that does not parse is refused and is
 * no close request.
 */
#include "Kits/WebView/LoadPolicy.h"

#include "Kits/HostOS/Network/Url.h"

namespace webview {
namespace {
constexpr const char* kMessageScheme = "kyvex";
constexpr const char* kCloseHost = "close";
}  // namespace

Destination DestinationOf(const std::string& url) {
  const std::optional<hostos::Url> parsed = hostos::Url::parse(url);
  if (!parsed)
    return Destination::Refused;
  if (parsed->scheme() == kMessageScheme)
    return Destination::Message;
  const bool web = parsed->scheme() == "http" || parsed->scheme() == "https";
  return web && !parsed->host().empty() ? Destination::Page : Destination::Refused;
}

bool IsCloseRequest(const std::string& message) {
  const std::optional<hostos::Url> parsed = hostos::Url::parse(message);
  return parsed && parsed->scheme() == kMessageScheme && parsed->host() == kCloseHost;
}

}  // namespace webview
