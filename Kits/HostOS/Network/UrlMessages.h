#pragma once
// The messages of URL loading: a request (URL, method, header fields, body,
// idle time-out), a response (status, header fields, expected length) and an
// error. Header names compare without regard to case; their order is kept.
// Value types.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Kits/HostOS/Network/Url.h"

namespace hostos {

struct HeaderField {
  std::string name, value;
  bool operator==(const HeaderField&) const = default;
};
using HeaderList = std::vector<HeaderField>;

// The value of `name` in `fields`, or nullopt.
std::optional<std::string> findHeader(const HeaderList& fields, const std::string& name);

class UrlRequest {
 public:
  explicit UrlRequest(Url url) : url(std::move(url)) {}

  Url url;
  std::string httpMethod = "GET";
  std::vector<uint8_t> httpBody;
  double timeoutInterval = 60;  // seconds without progress before the request fails; > 0
  // The slowest transfer accepted: a load that moves fewer bytes per second
  // than this for `timeoutInterval` seconds fails as timed out.
  int64_t minimumBytesPerSecond = 1;
  double timeoutIntervalForResource = 0;  // seconds for the whole load; 0: no limit
  // The most body bytes a synchronous request keeps; a longer body (or a
  // Content-Length announcing one) fails it.
  size_t synchronousBodyLimit = size_t(64) << 20;

  const HeaderList& allHeaderFields() const { return headers_; }
  void setAllHeaderFields(HeaderList fields) { headers_ = std::move(fields); }
  // Replaces the field of that name; an empty value removes it.
  void setValue(const std::string& value, const std::string& field);
  std::optional<std::string> valueForHeaderField(const std::string& field) const { return findHeader(headers_, field); }

 private:
  HeaderList headers_;
};

struct UrlResponse {
  UrlResponse() = default;
  explicit UrlResponse(Url url) : url(std::move(url)) {}

  Url url;
  bool isHTTP = false;
  int statusCode = 0;                 // HTTP only
  HeaderList allHeaderFields;         // HTTP only; repeated names joined with ", "
  int64_t expectedContentLength = -1; // -1 when unknown

  static std::string localizedStringForStatusCode(int status);
};

// Codes and texts of the platform's URL error domain.
struct UrlError {
  enum Code {
    Unknown = -1, Cancelled = -999, BadURL = -1000, TimedOut = -1001, UnsupportedURL = -1002,
    CannotFindHost = -1003, CannotConnectToHost = -1004, NetworkConnectionLost = -1005,
    UserCancelledAuthentication = -1012, ResourceUnavailable = -1008, FileDoesNotExist = -1100,
    FileIsDirectory = -1101,
    ServerCertificateUntrusted = -1202, SecureConnectionFailed = -1200, BadServerResponse = -1011,
    DataLengthExceedsMaximum = -1103, CannotDecodeContentData = -1016
  };
  std::string domain = "NSURLErrorDomain";
  int code = Unknown;
  std::string localizedDescription;
};

// The error of `code` with the description the platform's URL loading gives
// it; `detail` describes codes that have no standard description.
UrlError urlErrorWithCode(int code, const std::string& detail = "");

}  // namespace hostos
