#pragma once
// A parsed URL: scheme "://" [user [":" password] "@"] host [":" port] path
// ["?" query] ["#" fragment], or a scheme with an opaque rest ("mailto:x").
// `parse` refuses malformed text (no scheme, bad characters, bad port,
// spaces or control characters) with a message. User and password are kept
// percent-decoded. Value type.
#include <optional>
#include <string>
#include <string_view>

namespace hostos {

class Url {
 public:
  static std::optional<Url> parse(std::string_view text, std::string* error = nullptr);

  const std::string& absoluteString() const { return text_; }
  const std::string& scheme() const { return scheme_; }  // lower case
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  bool hasUser() const { return hasUser_; }
  const std::string& host() const { return host_; }      // lower case; IPv6 without brackets
  std::optional<int> port() const { return port_; }
  const std::string& path() const { return path_; }
  std::optional<std::string> query() const { return query_; }
  std::optional<std::string> fragment() const { return fragment_; }
  bool isFileURL() const { return scheme_ == "file"; }

  // The same URL without user information: scheme "://" host [":" port]
  // path ["?" query] ["#" fragment].
  Url withoutUserInfo() const;

  bool operator==(const Url& other) const { return text_ == other.text_; }

 private:
  std::string text_, scheme_, user_, password_, host_, path_;
  std::optional<std::string> query_, fragment_;
  std::optional<int> port_;
  bool hasUser_ = false;
  bool hierarchical_ = false;
};

// The local path a file URL ("file://" path) names, its "%XX" escapes
// decoded as the downloader reads it: "file:///tmp/My%20Movie.mp4" names
// "/tmp/My Movie.mp4". Text that is no file URL (a plain path) is returned
// unchanged, and so is a path with a malformed escape.
std::string fileUrlPath(std::string_view url);

}  // namespace hostos
