#include "Kits/HostOS/Network/Url.h"

#include <gtest/gtest.h>

#include "Kits/HostOS/Network/UrlMessages.h"

namespace hostos {
namespace {

TEST(UrlTest, ParsesEveryPart) {
  const auto url = Url::parse("HTTPS://us%40er:p%3Ass@Example.COM:8443/a/b.txt?x=1&y=2#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->user(), "us@er");
  EXPECT_EQ(url->password(), "p:ss");
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->path(), "/a/b.txt");
  EXPECT_EQ(url->query(), "x=1&y=2");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_FALSE(url->isFileURL());
  EXPECT_EQ(url->withoutUserInfo().absoluteString(), "https://example.com:8443/a/b.txt?x=1&y=2#frag");
}

TEST(UrlTest, OtherShapes) {
  const struct {
    const char* text;
    const char* host;
    int port;  // -1: none
    const char* path;
    const char* stripped;
  } cases[] = {
      {"http://host", "host", -1, "", "http://host"},
      {"http://u@host/p", "host", -1, "/p", "http://host/p"},
      {"http://u:@host:80/", "host", 80, "/", "http://host:80/"},
      {"http://[::1]:8080/x", "::1", 8080, "/x", "http://[::1]:8080/x"},
      {"file:///tmp/a%20b.txt", "", -1, "/tmp/a%20b.txt", "file:///tmp/a%20b.txt"},
      {"mailto:someone@example.com", "", -1, "someone@example.com", "mailto:someone@example.com"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto url = Url::parse(c.text, &error);
    ASSERT_TRUE(url) << c.text << ": " << error;
    EXPECT_EQ(url->host(), c.host) << c.text;
    EXPECT_EQ(url->port().value_or(-1), c.port) << c.text;
    EXPECT_EQ(url->path(), c.path) << c.text;
    EXPECT_EQ(url->withoutUserInfo().absoluteString(), c.stripped) << c.text;
  }
  EXPECT_TRUE(Url::parse("file:///x")->isFileURL());
  const auto noPassword = Url::parse("http://u:@host/");
  EXPECT_TRUE(noPassword->hasUser());
  EXPECT_EQ(noPassword->password(), "");
}

TEST(UrlTest, AFileUrlNamesItsDecodedPath) {
  const struct {
    std::string url, path;
  } cases[] = {
      {"file:///tmp/My%20Movie%20%231%20%2541.mp4", "/tmp/My Movie #1 %41.mp4"},
      {"file:///tmp/%C3%A9t%C3%A9/%E6%97%A5.mkv", "/tmp/\xC3\xA9t\xC3\xA9/\xE6\x97\xA5.mkv"},
      {"file:///tmp/plain.mkv", "/tmp/plain.mkv"},
      {"file:///tmp/100%.mkv", "/tmp/100%.mkv"},  // a malformed escape stays as written
      {"/tmp/a%20b.mkv", "/tmp/a%20b.mkv"},  // a plain path is taken as it is
      {"http://host/a%20b", "http://host/a%20b"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileUrlPath(c.url), c.path) << c.url;
}

TEST(UrlTest, MalformedUrlsGiveClearErrors) {
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "no scheme"},
      {"no-scheme.example.com/path", "no scheme"},
      {"://host", "no scheme"},
      {"1http://host", "no scheme"},
      {"ht tp://host", "space or control"},
      {"http://host/a b", "space or control"},
      {std::string("http://host/\0x", 14), "space or control"},
      {"http://host\r\nX-Injected: 1/", "space or control"},
      {"ht_tp://host", "scheme has an invalid character"},
      {"http://host:99999/", "invalid port"},
      {"http://host:12ab/", "invalid port"},
      {"http://host:-1/", "invalid port"},
      {"http://ho<st/", "host has an invalid character"},
      {"http://[::1/", "unterminated IPv6"},
      {"http://[::1]x/", "text after its IPv6"},
      {"http:///path", "no host"},
      {"http://u%zz@host/", "bad percent escape"},
      {"http://u:%4@host/", "bad percent escape"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Url::parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(UrlRequestTest, HeaderFieldsAreReplacedWithoutRegardToCase) {
  UrlRequest request(*Url::parse("http://h/"));
  request.setAllHeaderFields({{"Accept", "a"}, {"X-One", "1"}});
  request.setValue("b", "accept");
  request.setValue("", "x-one");
  EXPECT_EQ(request.allHeaderFields(), (HeaderList{{"accept", "b"}}));
  EXPECT_EQ(request.valueForHeaderField("ACCEPT"), "b");
  EXPECT_FALSE(request.valueForHeaderField("X-One"));
}

TEST(UrlResponseTest, ReasonPhrasesForKnownAndUnknownStatuses) {
  EXPECT_EQ(UrlResponse::localizedStringForStatusCode(404), "not found");
  EXPECT_EQ(UrlResponse::localizedStringForStatusCode(200), "no error");
  EXPECT_EQ(UrlResponse::localizedStringForStatusCode(299), "success");
  EXPECT_EQ(UrlResponse::localizedStringForStatusCode(199), "informational");
  EXPECT_EQ(UrlResponse::localizedStringForStatusCode(599), "server error");
}

}  // namespace
}  // namespace hostos
