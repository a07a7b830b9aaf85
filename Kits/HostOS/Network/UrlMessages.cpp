#include "Kits/HostOS/Network/UrlMessages.h"

#include <algorithm>

#include "Kits/HostOS/Core/Text.h"

namespace hostos {

std::optional<std::string> findHeader(const HeaderList& fields, const std::string& name) {
  for (const HeaderField& field : fields)
    if (equalsIgnoringCase(field.name, name)) return field.value;
  return std::nullopt;
}

void UrlRequest::setValue(const std::string& value, const std::string& field) {
  std::erase_if(headers_, [&](const HeaderField& f) { return equalsIgnoringCase(f.name, field); });
  if (!value.empty()) headers_.push_back({field, value});
}

std::string UrlResponse::localizedStringForStatusCode(int status) {
  static const struct {
    int status;
    const char* text;
  } known[] = {
      {100, "continue"}, {101, "switching protocols"}, {200, "no error"}, {201, "created"},
      {202, "accepted"}, {204, "no content"}, {206, "partial content"}, {300, "multiple choices"},
      {301, "moved permanently"}, {302, "found"}, {303, "see other"}, {304, "not modified"},
      {307, "temporarily redirected"}, {400, "bad request"}, {401, "unauthorized"}, {403, "forbidden"},
      {404, "not found"}, {405, "method not allowed"}, {408, "request timed out"}, {409, "conflict"},
      {410, "no longer exists"}, {413, "request too large"}, {429, "too many requests"},
      {500, "internal server error"}, {501, "unimplemented"}, {502, "bad gateway"},
      {503, "service unavailable"}, {504, "gateway timed out"},
  };
  for (const auto& entry : known)
    if (entry.status == status) return entry.text;
  if (status >= 100 && status < 200) return "informational";
  if (status >= 200 && status < 300) return "success";
  if (status >= 300 && status < 400) return "redirected";
  if (status >= 400 && status < 500) return "client error";
  return "server error";
}

UrlError urlErrorWithCode(int code, const std::string& detail) {
  static const struct {
    int code;
    const char* text;
  } known[] = {
      {UrlError::Cancelled, "cancelled"},
      {UrlError::BadURL, "bad URL"},
      {UrlError::TimedOut, "The request timed out."},
      {UrlError::UnsupportedURL, "unsupported URL"},
      {UrlError::CannotFindHost, "A server with the specified hostname could not be found."},
      {UrlError::CannotConnectToHost, "Could not connect to the server."},
      {UrlError::NetworkConnectionLost, "The network connection was lost."},
      {-1007, "too many HTTP redirects"},
      {UrlError::UserCancelledAuthentication, "cancelled"},
      {UrlError::FileDoesNotExist, "The requested URL was not found on this server."},
      {UrlError::FileIsDirectory, "file is directory"},
      {UrlError::DataLengthExceedsMaximum, "resource exceeds maximum size"},
      {UrlError::CannotDecodeContentData, "cannot decode content data"},
      {UrlError::SecureConnectionFailed,
       "An SSL error has occurred and a secure connection to the server cannot be made."},
      {UrlError::ServerCertificateUntrusted, "The certificate for this server is invalid."},
  };
  UrlError error;
  error.code = code;
  error.localizedDescription = detail;
  for (const auto& entry : known)
    if (entry.code == code) error.localizedDescription = entry.text;
  return error;
}

}  // namespace hostos
