/*
 * Splits URL text into its parts and can write it back without user information. `parse` rejects
 * bad characters first, cuts off scheme, fragment and query in that order and then, if "//"
 * follows the scheme, takes the authority apart into user, host and port. A failed step returns no
 * value and leaves a message in the caller's `error`, if one was given. Path, query and fragment
 * keep their percent escapes; `fileUrlPath` works on raw text with the same decoder that `parse`
 * uses for user and password.
 */
#include "Kits/HostOS/Network/Url.h"

#include <cctype>

#include "Kits/HostOS/Core/Text.h"

namespace hostos {
namespace {

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns "a%20b" into "a b": the two hex digits give 2 * 16 + 0 = 32. A false result can leave
// `out` partly filled, so a caller must not use it then.
bool percentDecode(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: for "%4" the size is 2 and i + 2 is 2, so it is
    // refused before text[2] is read.
    if (i + 2 >= text.size()) return false;
    const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Bytes from 0x80 up pass, so a UTF-8 international name is accepted. ':' is not in the set, which
// is what refuses an IPv6 address written without brackets.
bool validHostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' ||
         static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text, std::string* error) {
  Url url;
  url.text_ = text;
  for (char c : text) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
      fail(error, "URL contains a space or control character");
      return std::nullopt;
    }
  }
  const size_t colon = text.find(':');
  if (text.empty() || colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(text[0]))) {
    fail(error, "URL has no scheme");
    return std::nullopt;
  }
  for (char c : text.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      fail(error, "URL scheme has an invalid character");
      return std::nullopt;
    }
  }
  url.scheme_ = toLower(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);

  // The fragment must go before the query is looked for: in "x:/a#b?c" the '?' belongs to the
  // fragment "b?c", and no query is set.
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const size_t question = rest.find('?'); question != std::string_view::npos) {
    url.query_ = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (!rest.starts_with("//")) {
    url.path_ = rest;  // opaque or path-only ("mailto:a@b", "file:/x")
    return url;
  }
  url.hierarchical_ = true;
  rest.remove_prefix(2);
  const size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  url.path_ = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));

  // The last '@' ends the user information, so "a@b@host" gives the user "a@b" and the host
  // "host".
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userInfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
    const size_t split = userInfo.find(':');
    url.hasUser_ = true;
    if (!percentDecode(userInfo.substr(0, split), url.user_) ||
        (split != std::string_view::npos && !percentDecode(userInfo.substr(split + 1), url.password_))) {
      fail(error, "URL user information has a bad percent escape");
      return std::nullopt;
    }
  }

  std::string_view host = authority, port;
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      fail(error, "URL has an unterminated IPv6 host");
      return std::nullopt;
    }
    host = authority.substr(1, close - 1);
    for (char c : host) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
        fail(error, "URL has an invalid IPv6 host");
        return std::nullopt;
      }
    }
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) {
      fail(error, "URL has text after its IPv6 host");
      return std::nullopt;
    }
    if (!after.empty()) port = after.substr(1);
  } else {
    const size_t portColon = authority.rfind(':');
    if (portColon != std::string_view::npos) {
      host = authority.substr(0, portColon);
      port = authority.substr(portColon + 1);
    }
    for (char c : host) {
      if (!validHostCharacter(c)) {
        fail(error, "URL host has an invalid character");
        return std::nullopt;
      }
    }
  }
  if (authority.find(':') != std::string_view::npos || !port.empty()) {
    const auto number = parseInteger(port);
    if (!port.empty() && (!number || *number < 0 || *number > 65535 || port.front() == '+')) {
      fail(error, "URL has an invalid port");
      return std::nullopt;
    }
    if (number) url.port_ = static_cast<int>(*number);
  }
  url.host_ = toLower(host);
  if (url.host_.empty() && (url.scheme_ == "http" || url.scheme_ == "https")) {
    fail(error, "URL has no host");
    return std::nullopt;
  }
  return url;
}

Url Url::withoutUserInfo() const {
  if (!hasUser_) return *this;
  std::string text = scheme_ + "://";
  text += host_.find(':') != std::string::npos ? "[" + host_ + "]" : host_;
  if (port_) text += ":" + std::to_string(*port_);
  text += path_;
  if (query_) text += "?" + *query_;
  if (fragment_) text += "#" + *fragment_;
  return *parse(text);
}

std::string fileUrlPath(std::string_view url) {
  constexpr std::string_view kFileScheme = "file://";
  if (!url.starts_with(kFileScheme)) return std::string(url);
  const std::string_view path = url.substr(kFileScheme.size());
  std::string decoded;
  return percentDecode(path, decoded) ? decoded : std::string(path);
}

}  // namespace hostos
