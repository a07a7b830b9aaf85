/*
 * Fetches a page synchronously and reduces the outcome to loaded or an error text, checking the
 * URL, the transfer and the HTTP status in turn and returning at the first failure.
 */
#include "Kits/WebView/PageLoader.h"

#include <cstdint>
#include <vector>

#include "Kits/HostOS/Network/Url.h"
#include "Kits/HostOS/Network/UrlConnection.h"

namespace webview {

namespace {
constexpr int kFirstFailingStatus = 400;
constexpr size_t kPageBodyLimit = size_t(16) << 20;  // bytes kept of a page, more fails the load
}  // namespace

PageLoad LoadPage(const std::string& url, double timeoutSeconds) {
  std::string parseError;
  std::optional<hostos::Url> parsed = hostos::Url::parse(url, &parseError);
  if (!parsed)
    return {false, "bad URL: " + parseError};
  hostos::UrlRequest request(*parsed);
  request.timeoutInterval = timeoutSeconds;
  request.synchronousBodyLimit = kPageBodyLimit;
  hostos::UrlResponse response;
  std::vector<uint8_t> body;
  hostos::UrlError error;
  // The code stands in for a missing description, so a failed transfer still gives a text.
  if (!hostos::UrlConnection::sendSynchronousRequest(request, response, body, error))
    return {false, error.localizedDescription.empty() ? "error " + std::to_string(error.code)
                                                      : error.localizedDescription};
  // A completed transfer can still carry an error page: status 399 counts as loaded, 404 fails.
  if (response.isHTTP && response.statusCode >= kFirstFailingStatus)
    return {false, "HTTP " + std::to_string(response.statusCode) + " " +
                       hostos::UrlResponse::localizedStringForStatusCode(response.statusCode)};
  return {true, ""};
}

}  // namespace webview
