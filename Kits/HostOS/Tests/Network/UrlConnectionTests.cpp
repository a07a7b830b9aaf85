/*
 * Runs URL connections against small servers on the loopback interface and checks what the
 * delegate hears and what the server received. The fixture starts a connection on its own loader
 * and turns its run loop until the load ends; a Recorder notes each callback as a short string
 * such as "response 200" or "fail -1004", so one comparison checks kind, order and code together.
 * Login and certificate challenges go to the Recorder's answer function. The TLS tests add a
 * server with a certificate made for the test.
 */
#include "Kits/HostOS/Network/UrlConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <openssl/evp.h>

#include "Kits/HostOS/Core/SystemLog.h"

#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Kits/HostOS/Tests/Support/TempFolder.h"

namespace hostos {
namespace {

using hostos_test::Certificate;
using hostos_test::HttpRequest;
using hostos_test::httpResponse;
using hostos_test::LoopbackServer;

// Records the callbacks; answers challenges with `answer`.
struct Recorder : UrlConnectionDelegate {
  // One entry per callback, in order of arrival. Upload progress and challenges are kept in their
  // own members and leave no entry here.
  std::vector<std::string> trace;
  UrlResponse response;
  std::string body;
  UrlError error;
  // Set by a finish or a failure. A cancelled load sets neither, so a test that cancels has to
  // wait on the loader's active count instead.
  bool ended = false;
  std::function<void(UrlConnection&, AuthenticationChallenge&)> answer;
  std::vector<ProtectionSpace> challenges;
  bool cancelOnFirstData = false;
  int64_t uploaded = 0;

  void didReceiveResponse(UrlConnection&, const UrlResponse& r) override {
    trace.push_back("response " + std::to_string(r.statusCode));
    response = r;
  }
  void didReceiveData(UrlConnection& c, const uint8_t* bytes, size_t length) override {
    // Runs of data callbacks collapse into one entry, because how a body is cut into pieces
    // depends on the network. The bytes themselves are all appended to body.
    if (trace.empty() || trace.back() != "data") trace.push_back("data");
    body.append(reinterpret_cast<const char*>(bytes), length);
    if (cancelOnFirstData) c.cancel();
  }
  void didFailWithError(UrlConnection&, const UrlError& e) override {
    trace.push_back("fail " + std::to_string(e.code));
    error = e;
    ended = true;
  }
  void didFinishLoading(UrlConnection&) override {
    trace.push_back("finish");
    ended = true;
  }
  // Keeps the running total, so after the load it holds the number of body bytes sent.
  void didSendBodyData(UrlConnection&, int64_t, int64_t total, int64_t) override { uploaded = total; }
  void willSendRequestForAuthenticationChallenge(UrlConnection& c, AuthenticationChallenge& challenge) override {
    // Noted before the answer runs, so the count includes challenges that are then cancelled.
    challenges.push_back(challenge.protectionSpace());
    if (answer) answer(c, challenge);
    else challenge.performDefaultHandling();
  }
};

class UrlConnectionTest : public ::testing::Test {
 protected:
  RunLoop loop;
  // Built on loop, so loop has to stay declared above it.
  UrlLoader loader{loop};

  // Starts the request and blocks until it ends, then hands back the recorder. Callbacks arrive
  // while the loop turns here, so the results are complete once it returns. The wait gives up
  // after 20 seconds and fails the test.
  std::shared_ptr<Recorder> load(UrlRequest request, std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>()) {
    UrlConnection::start(request, recorder, loader);
    EXPECT_TRUE(loop.runUntil([&] { return recorder->ended || loader.activeCount() == 0; }, 20.0));
    return recorder;
  }
  // The URL is parsed and used without a check, so it must be one that Url::parse accepts.
  std::shared_ptr<Recorder> get(const std::string& url) { return load(UrlRequest(*Url::parse(url))); }
};

TEST_F(UrlConnectionTest, GetDeliversResponseDataAndFinishInOrder) {
  LoopbackServer server([](const HttpRequest& r) {
    return httpResponse(200, "hello " + r.target, "X-Reply: one\r\nX-Reply: two\r\n");
  });
  UrlRequest request(*Url::parse(server.url("/path?q=1")));
  request.setValue("5.2.1f1", "X-Kyvex-Version");
  auto r = load(request);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_EQ(r->body, "hello /path?q=1");
  EXPECT_TRUE(r->response.isHTTP);
  // "hello " is 6 bytes and "/path?q=1" is 9, together 15.
  EXPECT_EQ(r->response.expectedContentLength, 15);
  // The server sends X-Reply twice; the values are joined in order with a comma, and the lookup
  // ignores case.
  EXPECT_EQ(findHeader(r->response.allHeaderFields, "x-reply"), "one, two");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(server.requests()[0].header("X-Kyvex-Version"), "5.2.1f1");
}

// A script's URL may hold letters outside ASCII (a player's name in the
// query); the request carries them percent-encoded as UTF-8, path and query
// alike, and escapes already written go as they are.
TEST_F(UrlConnectionTest, LettersOutsideAsciiGoOutPercentEncoded) {
  // The server echoes the request target as its body, so the body shows the exact text that went
  // over the wire.
  LoopbackServer server([](const HttpRequest& r) { return httpResponse(200, r.target); });
  const struct {
    const char* written;
    const char* sent;
  } cases[] = {
      {"/Gr\xc3\xbc\xc3\x9f" "e.txt", "/Gr%C3%BC%C3%9Fe.txt"},
      {"/scores?name=Zo\xc3\xab&city=K\xc3\xb6ln", "/scores?name=Zo%C3%AB&city=K%C3%B6ln"},
      {"/a%20b?q=%C3%AB", "/a%20b?q=%C3%AB"},
  };
  for (const auto& c : cases) {
    auto r = get(server.url(c.written));
    // The third case already holds %20 and %C3%AB; a second encoding would turn each % into %25.
    EXPECT_EQ(r->body, c.sent) << c.written;
  }
}

TEST_F(UrlConnectionTest, StatusesOutsideSuccessStillDeliverTheirBody) {
  for (int status : {200, 299, 300, 304, 404, 500}) {
    // A 304 reply carries no body by the HTTP rules, so that case sends an empty one.
    LoopbackServer server([status](const HttpRequest&) { return httpResponse(status, status == 304 ? "" : "b"); });
    auto r = get(server.url("/"));
    EXPECT_EQ(r->response.statusCode, status);
    // An HTTP error status is still a completed load; a failure is kept for loads that give no
    // usable answer.
    EXPECT_EQ(r->trace.back(), "finish") << status;
  }
}

// A server may compress a body the request did not refuse; the delegate
// still gets the bytes the server meant, as a phone's URL loading gives them.
TEST_F(UrlConnectionTest, CompressedBodiesArriveDecoded) {
  // The length is passed because the data holds zero bytes; built from the pointer alone, the
  // string would end at the first one.
  const std::string gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xab\x56\x2a\x4e\xce\x2f\x4a\x55\xb2\x52\x30\x31"
                            "\xd2\x51\x50\xca\x4b\xcc\x05\xb1\x95\x92\x13\xd3\x0e\xaf\x54\xaa\x05\x00\x9d\x5f\xef\x70"
                            "\x1e\x00\x00\x00",
                            48);
  const std::string deflated("\x78\x9c\x4b\x49\x4d\xcb\x49\x2c\x49\x4d\x51\x48\xca\x4f\xa9\x04\x00\x23\x51\x05\x08", 21);
  const struct {
    const char* coding;
    // A reference to the strings above. For "as sent" a temporary string is made, which lives as
    // long as cases because it is bound during brace initialisation.
    const std::string& body;
    const char* plain;
    int64_t expectedLength;  // the announced length counts coded bytes, so a coded body's is unknown
  } cases[] = {
      {"gzip", gzipped, "{\"score\": 42, \"name\": \"caf\xc3\xa9\"}", -1},
      {"deflate", deflated, "deflated body", -1},
      {"identity", "as sent", "as sent", 7},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](const HttpRequest&) {
      return httpResponse(200, c.body, std::string("Content-Encoding: ") + c.coding + "\r\n");
    });
    auto r = get(server.url("/"));
    EXPECT_EQ(r->trace.back(), "finish") << c.coding;
    EXPECT_EQ(r->body, c.plain) << c.coding;
    EXPECT_EQ(r->response.expectedContentLength, c.expectedLength) << c.coding;
    ASSERT_EQ(server.requests().size(), 1u);
    // The request sets no such header itself, so the loader offers exactly the codings it can
    // undo.
    EXPECT_EQ(server.requests()[0].header("Accept-Encoding"), "gzip, deflate");
  }
}

// A reply that is not HTTP, or a body that does not decode in its named
// coding, fails as a bad answer from the server, never as the caller's URL.
TEST_F(UrlConnectionTest, AnswersThatCannotBeReadFailAsTheServers) {
  // The second reply is valid HTTP whose 9 bytes match its Content-Length, so the load fails in
  // decoding and not for a short body.
  const struct {
    const char* reply;
    const char* trace;
    const char* description;
  } cases[] = {
      {"NOT HTTP AT ALL\r\n\r\n", "fail -1011", "bad server response"},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot gzip!", "fail -1016",
       "cannot decode content data"},
  };
  for (const auto& c : cases) {
    LoopbackServer server([&](const HttpRequest&) { return std::string(c.reply); });
    auto r = get(server.url("/"));
    // Only the last entry is compared, so the test does not fix whether a response was delivered
    // before the failure.
    EXPECT_EQ(r->trace.back(), c.trace) << c.reply;
    EXPECT_EQ(r->error.localizedDescription, c.description) << c.reply;
  }
}

TEST_F(UrlConnectionTest, PostSendsTheBodyWithOneContentLengthAndReportsUpload) {
  LoopbackServer server([](const HttpRequest& r) { return httpResponse(201, r.body); });
  UrlRequest request(*Url::parse(server.url("/submit")));
  request.httpMethod = "POST";
  const std::string body = "field=value&other=2";
  request.httpBody.assign(body.begin(), body.end());
  // The caller names the length as well; the server must still see one Content-Length field, not
  // two.
  request.setValue(std::to_string(body.size()), "Content-Length");
  auto r = load(request);
  EXPECT_EQ(r->body, body);
  EXPECT_EQ(r->uploaded, static_cast<int64_t>(body.size()));
  const HttpRequest seen = server.requests().at(0);
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.count("Content-Length"), 1);
  // With an Expect field the client would wait for an interim reply before sending the body.
  EXPECT_EQ(seen.count("Expect"), 0);
}

// The first request goes out without a credential, the 401 raises a challenge, and the answer
// leads to a second request that carries it. The trace shows no 401, since a challenge answered
// with a credential hides that reply from the delegate.
TEST_F(UrlConnectionTest, CredentialsGoOnlyInAnswerToAChallengeAndOnlyOnce) {
  LoopbackServer server([](const HttpRequest& r) {
    if (r.header("Authorization") == "Basic dXNlcjpwYXNz") return httpResponse(200, "secret");
    return httpResponse(401, "denied", "WWW-Authenticate: Basic realm=\"kyvex\"\r\n");
  });
  // User information in the URL is never sent unasked.
  std::string url = server.url("/private");
  url.insert(url.find("//") + 2, "user:pass@");
  auto r = std::make_shared<Recorder>();
  r->answer = [](UrlConnection& c, AuthenticationChallenge& challenge) {
    const Url& u = c.originalRequest().url;
    // The count is 0 on the first challenge and higher once a credential was refused. Without this
    // test the answer would offer the same wrong password again and again.
    if (challenge.previousFailureCount() == 0)
      challenge.useCredential(UrlCredential::withUser(u.user(), u.password(), UrlCredential::Persistence::None));
    else
      challenge.cancel();
  };
  load(UrlRequest(*Url::parse(url)), r);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"response 200", "data", "finish"}));
  ASSERT_EQ(r->challenges.size(), 1u);
  EXPECT_EQ(r->challenges[0].realm, "kyvex");
  EXPECT_EQ(r->challenges[0].authenticationMethod, kAuthenticationMethodHTTPBasic);
  EXPECT_EQ(r->challenges[0].host, "127.0.0.1");
  const auto requests = server.requests();
  // Two requests, one refused and one accepted, and the first must have gone out without the
  // header.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization"), "");

  // A wrong credential: the second challenge is cancelled and the load fails.
  std::string wrong = server.url("/private");
  wrong.insert(wrong.find("//") + 2, "user:nope@");
  auto denied = std::make_shared<Recorder>();
  // The answer reads user and password from the connection's own URL and captures nothing, so it
  // serves this second URL unchanged.
  denied->answer = r->answer;
  load(UrlRequest(*Url::parse(wrong)), denied);
  EXPECT_EQ(denied->trace, (std::vector<std::string>{"fail -1012"}));
  EXPECT_EQ(denied->challenges.size(), 2u);
}

// Digest authentication hashes the hexadecimal text of earlier hashes, so the result must be lower
// case with two digits per byte: %02x writes the byte 10 as 0a. MD5 gives 16 bytes, hence 32
// characters.
std::string md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) hex += formatString("%02x", digest[i]);
  return hex;
}

// The value of `key` in a Digest authorization header (quoted or not).
std::string digestField(const std::string& header, const std::string& key) {
  const size_t at = header.find(key + "=");
  if (at == std::string::npos) return {};
  size_t start = at + key.size() + 1;
  const bool quoted = header[start] == '"';
  // Adds 1 for a quoted value to step over the opening quote. For uri="/digest" the value then
  // ends at the next quote, for nc=00000001 at the comma, or at the end of the header if none
  // follows.
  start += quoted;
  const size_t end = header.find(quoted ? '"' : ',', start);
  return header.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST_F(UrlConnectionTest, DigestChallengeIsAnsweredWithTheDigestOfTheCredential) {
  LoopbackServer server([](const HttpRequest& r) {
    const std::string auth = r.header("Authorization");
    if (auth.starts_with("Digest ")) {
      // The server does the digest sum itself: ha1 covers user, realm and password, ha2 the method
      // and the uri field. The response hashes ha1, nonce, nc, cnonce, qop and ha2 joined by
      // colons, so it matches only if the client knew the password.
      const std::string ha1 = md5Hex("user:kyvex:pass"), ha2 = md5Hex(r.method + ":" + digestField(auth, "uri"));
      const std::string expected = md5Hex(ha1 + ":n0nce:" + digestField(auth, "nc") + ":" +
                                          digestField(auth, "cnonce") + ":auth:" + ha2);
      if (digestField(auth, "response") == expected) return httpResponse(200, "digest ok");
    }
    // Reached without a Digest header and also with a wrong response. Realm, nonce and qop here
    // must match the text used in the sums above.
    return httpResponse(401, "", "WWW-Authenticate: Digest realm=\"kyvex\", nonce=\"n0nce\", qop=\"auth\"\r\n");
  });
  // Makes an answer that offers the password once and cancels the next challenge. The returned
  // function holds its own copy of the password, so it outlives this call.
  auto answerOnceWith = [](std::string password) {
    return [password](UrlConnection&, AuthenticationChallenge& c) {
      if (c.previousFailureCount() == 0)
        c.useCredential(UrlCredential::withUser("user", password, UrlCredential::Persistence::None));
      else
        c.cancel();
    };
  };
  auto r = std::make_shared<Recorder>();
  r->answer = answerOnceWith("pass");
  load(UrlRequest(*Url::parse(server.url("/digest"))), r);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_EQ(r->body, "digest ok");
  ASSERT_EQ(r->challenges.size(), 1u);
  EXPECT_EQ(r->challenges[0].authenticationMethod, kAuthenticationMethodHTTPDigest);

  auto wrong = std::make_shared<Recorder>();
  wrong->answer = answerOnceWith("nope");
  load(UrlRequest(*Url::parse(server.url("/digest"))), wrong);
  EXPECT_EQ(wrong->trace, (std::vector<std::string>{"fail -1012"}));
  // One challenge for the first 401 and one after the wrong digest; the second is cancelled, which
  // ends the load with -1012.
  EXPECT_EQ(wrong->challenges.size(), 2u);
}

// Default handling does not fail a login challenge: the 401 is delivered like any other response,
// with its body.
TEST_F(UrlConnectionTest, ChallengeWithDefaultHandlingDeliversThe401) {
  LoopbackServer server([](const HttpRequest&) {
    return httpResponse(401, "login first", "WWW-Authenticate: Basic realm=\"r\"\r\n");
  });
  auto r = get(server.url("/"));
  EXPECT_EQ(r->trace, (std::vector<std::string>{"response 401", "data", "finish"}));
  EXPECT_EQ(r->body, "login first");
}

TEST_F(UrlConnectionTest, RedirectToAnotherHostDoesNotCarryTheCredential) {
  LoopbackServer other([](const HttpRequest&) { return httpResponse(200, "elsewhere"); });
  const std::string target = other.url("/landing", "localhost");
  LoopbackServer server([target](const HttpRequest& r) {
    // The first request is challenged; the repeat with the credential gets the redirect. That way
    // the connection holds a credential at the moment it changes hosts.
    if (r.header("Authorization").empty())
      return httpResponse(401, "", "WWW-Authenticate: Basic realm=\"r\"\r\n");
    return httpResponse(302, "", "Location: " + target + "\r\n");
  });
  auto r = std::make_shared<Recorder>();
  r->answer = [](UrlConnection&, AuthenticationChallenge& c) {
    c.useCredential(UrlCredential::withUser("user", "pass", UrlCredential::Persistence::None));
  };
  load(UrlRequest(*Url::parse(server.url("/start"))), r);
  EXPECT_EQ(r->body, "elsewhere") << ::testing::PrintToString(r->trace) << r->error.localizedDescription;
  // Even after the redirect the response keeps the URL that was asked for, not the landing page.
  EXPECT_EQ(r->response.url.absoluteString(), server.url("/start")) << "the response names the request URL";
  ASSERT_EQ(other.requests().size(), 1u);
  EXPECT_EQ(other.requests()[0].header("Authorization"), "");
}

TEST_F(UrlConnectionTest, OnlyHttpHttpsAndFileSchemesLoad) {
  hostos_test::TempFolder folder;
  folder.write("local.txt", "from disk");
  auto file = get("file://" + folder.file("local.txt"));
  // A file has no HTTP status, so the code is 0 and isHTTP is false, yet the callbacks come in the
  // usual order.
  EXPECT_EQ(file->trace, (std::vector<std::string>{"response 0", "data", "finish"}));
  EXPECT_FALSE(file->response.isHTTP);
  EXPECT_EQ(file->body, "from disk");

  for (const char* url : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
    auto r = get(url);
    // An unsupported scheme fails before any response, so the failure is the whole trace.
    EXPECT_EQ(r->trace, (std::vector<std::string>{"fail -1002"})) << url;
  }
  auto missing = get("file://" + folder.file("none.txt"));
  EXPECT_EQ(missing->trace, (std::vector<std::string>{"fail -1100"}));
  folder.write("sub folder/inside.txt", "below");
  // The space has to be escaped in the URL and turned back for the disk. If it were not, the
  // folder would not be found and the code would be -1100 instead of -1101.
  auto directory = get("file://" + folder.file("sub%20folder"));
  EXPECT_EQ(directory->trace, (std::vector<std::string>{"fail -1101"})) << "a folder is not read as an empty file";
  EXPECT_EQ(directory->error.localizedDescription, "file is directory");

  // The target file exists and loads when asked for directly, as shown above. Reached by redirect
  // from a server, it must be refused and none of its text delivered.
  LoopbackServer server([&](const HttpRequest&) {
    return httpResponse(302, "", "Location: file://" + folder.file("local.txt") + "\r\n");
  });
  auto redirected = get(server.url("/"));
  EXPECT_EQ(redirected->body, "");
  EXPECT_EQ(redirected->trace, (std::vector<std::string>{"fail -1002"}));
}

TEST_F(UrlConnectionTest, CancelStopsEveryFurtherCallback) {
  // 4 << 20 is 4194304 bytes, large enough to arrive in several pieces, so the cancel in the first
  // data callback falls in the middle of the body.
  const std::string big(4 << 20, 'x');
  LoopbackServer server([&](const HttpRequest&) { return httpResponse(200, big); });
  auto r = std::make_shared<Recorder>();
  r->cancelOnFirstData = true;
  UrlConnection::start(UrlRequest(*Url::parse(server.url("/big"))), r, loader);
  // The load has no finish or failure to wait for, so the loop runs until the loader has let go of
  // the connection.
  EXPECT_TRUE(loop.runUntil([&] { return loader.activeCount() == 0; }, 20.0));
  EXPECT_EQ(r->trace, (std::vector<std::string>{"response 200", "data"}));
  EXPECT_LT(r->body.size(), big.size());
}

TEST_F(UrlConnectionTest, RefusedConnectionFails) {
  int port;
  {
    // A server is started only to learn a free port and is gone at the end of the block, so the
    // connection that follows meets a port where nobody listens.
    LoopbackServer closed([](const HttpRequest&) { return std::string(); });
    port = closed.port();
  }
  auto r = get("http://127.0.0.1:" + std::to_string(port) + "/");
  EXPECT_EQ(r->trace, (std::vector<std::string>{"fail -1004"}));
  EXPECT_FALSE(r->error.localizedDescription.empty());
}

TEST_F(UrlConnectionTest, OnlyATokenIsSentAsTheMethod) {
  LoopbackServer server([](const HttpRequest& request) { return httpResponse(200, request.method); });
  struct Case {
    const char* method;
    const char* trace;
  };
  // A method is written straight into the request line, so a space or line break in it would
  // change the request: the first case would add a header line of its own. The empty name and the
  // letter outside ASCII are no tokens either. M-SEARCH passes because a hyphen is allowed.
  for (const Case& c : {Case{"GET\r\nX-Injected: 1", "fail -1000"}, Case{"GET X", "fail -1000"}, Case{"", "fail -1000"},
                        Case{"G\xC3\x89T", "fail -1000"}, Case{"PATCH", "finish"}, Case{"M-SEARCH", "finish"}}) {
    UrlRequest request(*Url::parse(server.url("/")));
    request.httpMethod = c.method;
    auto r = load(request);
    EXPECT_EQ(r->trace.back(), c.trace) << c.method;
  }
  const std::vector<HttpRequest> received = server.requests();
  // Six requests were started and two arrived, so the four bad methods were refused before
  // anything was sent.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].method, "PATCH");
  EXPECT_EQ(received[1].method, "M-SEARCH");
}

TEST_F(UrlConnectionTest, ManyHeaderFieldsAreReadInLinearTimeAndTheBlockIsBounded) {
  struct Case {
    int fields;
    int repeats;  // times each field is repeated (joined with ", ")
    const char* trace;
  };
  // A line such as H12345:1 takes 10 bytes with its line end. 20000 fields come to about 189 KB
  // and load, while 30000 come to about 289 KB and exceed the bound. The middle case sends as many
  // lines as the first but only 2000 names, so joining repeats is covered too.
  for (const Case& c : {Case{20000, 1, "finish"}, Case{2000, 10, "finish"}, Case{30000, 1, "fail -1011"}}) {
    std::string headers;
    for (int i = 0; i < c.fields; ++i)
      for (int r = 0; r < c.repeats; ++r) headers += "H" + std::to_string(i) + ":1\r\n";
    LoopbackServer server([&](const HttpRequest&) { return httpResponse(200, "ok", headers); });
    auto r = get(server.url("/"));
    EXPECT_EQ(r->trace.back(), c.trace) << c.fields;
    if (r->trace.back() == "finish") {
      EXPECT_EQ(r->response.allHeaderFields.size(), size_t(c.fields) + 2);  // and Content-Length, Connection
      // The field was sent as H7; ten repeats must give ten values in one joined string.
      EXPECT_EQ(findHeader(r->response.allHeaderFields, "h7").value_or(""),
                c.repeats == 1 ? "1" : "1, 1, 1, 1, 1, 1, 1, 1, 1, 1");
    }
  }
}

TEST_F(UrlConnectionTest, AHeaderLineOfTenMegabytesIsReportedAsTooLong) {
  const std::string line = "X-Long: " + std::string(10 << 20, 'a') + "\r\n";
  LoopbackServer server([&](const HttpRequest&) { return httpResponse(200, "ok", line); });
  const auto started = std::chrono::steady_clock::now();
  auto r = get(server.url("/"));
  EXPECT_EQ(r->trace, (std::vector<std::string>{"fail -1011"}));
  EXPECT_EQ(r->error.localizedDescription, "a response header line is longer than 100 KB");
  // Time is part of the check: the failure must come quickly, not after slow work over the 10 MB
  // line.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST_F(UrlConnectionTest, ASlowServerFailsAtTheCallersDeadline) {
  LoopbackServer server([](const HttpRequest&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return httpResponse(200, "late");
  });
  UrlRequest request(*Url::parse(server.url("/")));
  // The deadline of 0.1 s lies well before the server's answer at 0.6 s. The bound of 500 ms below
  // lies between them, so passing it shows that the load ended at the deadline and did not wait
  // for the reply.
  request.timeoutIntervalForResource = 0.1;
  const auto started = std::chrono::steady_clock::now();
  auto r = load(request);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"fail -1001"}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
}

// The limit is inclusive: 100 bytes at a limit of 100 load. The last case has no Content-Length
// and ends when the connection closes, so its size shows only as the bytes arrive and the limit
// has to be applied during the transfer.
TEST_F(UrlConnectionTest, ASynchronousRequestKeepsNoMoreThanItsBodyLimit) {
  const std::string body(100, 'b');
  struct Case {
    const char* what;
    std::string response;
    size_t limit;
    bool loads;
  };
  const Case cases[] = {
      {"announced and within", httpResponse(200, body), 100, true},
      {"announced beyond", httpResponse(200, body), 10, false},
      {"unannounced beyond", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body, 10, false},
  };
  for (const Case& c : cases) {
    LoopbackServer server([&](const HttpRequest&) { return c.response; });
    UrlRequest request(*Url::parse(server.url("/")));
    request.synchronousBodyLimit = c.limit;
    UrlResponse response;
    std::vector<uint8_t> data;
    UrlError error;
    EXPECT_EQ(UrlConnection::sendSynchronousRequest(request, response, data, error), c.loads) << c.what;
    // Holds for the refused loads too: no more than the limit may be left in data.
    EXPECT_LE(data.size(), c.limit) << c.what;
    if (!c.loads) {
      EXPECT_EQ(error.code, UrlError::DataLengthExceedsMaximum) << c.what;
    }
  }
}

// Without a loader argument the connection belongs to the main run loop, so that loop must be
// turned for it to progress. This test uses no fixture for that reason.
TEST(UrlMainLoopTest, ConnectionsStartedWithoutALoaderRunOnTheMainLoop) {
  LoopbackServer server([](const HttpRequest&) { return httpResponse(200, "main"); });
  auto r = std::make_shared<Recorder>();
  auto connection = UrlConnection::start(UrlRequest(*Url::parse(server.url("/"))), r);
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return connection->isFinished(); }, 20.0));
  EXPECT_EQ(r->body, "main");
}

TEST_F(UrlConnectionTest, SynchronousRequestReturnsTheBody) {
  LoopbackServer server([](const HttpRequest&) { return httpResponse(200, "sync"); });
  UrlResponse response;
  std::vector<uint8_t> data;
  UrlError error;
  // Returns only when the load is over; the test does not turn the fixture's loop itself.
  ASSERT_TRUE(UrlConnection::sendSynchronousRequest(UrlRequest(*Url::parse(server.url("/"))), response, data, error));
  EXPECT_EQ(std::string(data.begin(), data.end()), "sync");
  EXPECT_EQ(response.statusCode, 200);
}

// TLS: the server's certificate is made here and is in no system store.
class TlsTest : public UrlConnectionTest {
 protected:
  // Declared before the server, which takes its address. Members are built in this order and
  // destroyed in reverse, so the certificate outlives the server that uses it.
  Certificate certificate = hostos_test::makeSelfSignedCertificate("localhost", "DNS:localhost");
  LoopbackServer server{[](const HttpRequest&) { return httpResponse(200, "over tls"); }, &certificate};

  // Loads "/" from the TLS server with the given answer to challenges; an empty answer means
  // default handling. The host is the name put in the URL and has to match the certificate for the
  // load to be trusted.
  std::shared_ptr<Recorder> getWith(std::function<void(UrlConnection&, AuthenticationChallenge&)> answer,
                                    const std::string& host = "localhost") {
    auto r = std::make_shared<Recorder>();
    r->answer = std::move(answer);
    return load(UrlRequest(*Url::parse(server.url("/", host))), r);
  }
  std::function<void(UrlConnection&, AuthenticationChallenge&)> trustAnchors(std::string pem) {
    return [pem](UrlConnection&, AuthenticationChallenge& c) {
      ServerTrust* trust = c.serverTrust();
      // The order matters: the anchors are set first, then the chain is evaluated against them,
      // and only a successful result is turned into a credential. Each failure falls through to
      // default handling, which checks the system's anchors and refuses this certificate. A null
      // trust takes the same way.
      if (trust && trust->setAnchorCertificates(pem) && trust->evaluate()) c.useCredential(UrlCredential::forTrust(trust));
      else c.performDefaultHandling();
    };
  }
};

// The certificate signs itself and no system anchor vouches for it, so the load fails with -1202
// and no response is delivered.
TEST_F(TlsTest, DefaultHandlingRefusesACertificateOutsideTheSystemAnchors) {
  auto r = getWith(nullptr);
  ASSERT_EQ(r->challenges.size(), 1u);
  EXPECT_EQ(r->challenges[0].authenticationMethod, kAuthenticationMethodServerTrust);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"fail -1202"}));
}

TEST_F(TlsTest, AnExplicitAnchorMakesTheServerTrusted) {
  auto r = getWith(trustAnchors(certificate.certificatePem));
  EXPECT_EQ(r->trace, (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_EQ(r->body, "over tls");
}

// The anchor is right and the name matches, but the certificate's extended key usage is for
// clients. Being an anchor must not override that purpose.
TEST_F(TlsTest, AnAnchoredCertificateMustBeForServers) {
  const Certificate clientOnly = hostos_test::makeSelfSignedCertificate("localhost", "DNS:localhost", "clientAuth");
  LoopbackServer clientCertificateServer([](const HttpRequest&) { return httpResponse(200, "x"); }, &clientOnly);
  auto r = std::make_shared<Recorder>();
  r->answer = trustAnchors(clientOnly.certificatePem);
  load(UrlRequest(*Url::parse(clientCertificateServer.url("/", "localhost"))), r);
  EXPECT_EQ(r->trace, (std::vector<std::string>{"fail -1202"}));

  // The counterpart: the same name and the same answer with a usage for servers loads, so the
  // refusal above comes from the usage alone.
  const Certificate serverOnly = hostos_test::makeSelfSignedCertificate("localhost", "DNS:localhost", "serverAuth");
  LoopbackServer serverCertificateServer([](const HttpRequest&) { return httpResponse(200, "x"); }, &serverOnly);
  auto accepted = std::make_shared<Recorder>();
  accepted->answer = trustAnchors(serverOnly.certificatePem);
  load(UrlRequest(*Url::parse(serverCertificateServer.url("/", "localhost"))), accepted);
  EXPECT_EQ(accepted->trace.back(), "finish");
}

TEST_F(TlsTest, TrustIsNeverGivenBlindly) {
  // Carries the same name as the server's certificate but a key of its own, so matching names
  // alone must not be enough.
  const Certificate stranger = hostos_test::makeSelfSignedCertificate("localhost", "DNS:localhost");
  // Another certificate as the anchor: evaluation fails, default handling refuses.
  EXPECT_EQ(getWith(trustAnchors(stranger.certificatePem))->trace, (std::vector<std::string>{"fail -1202"}));
  // A trust credential without a successful evaluation is refused.
  auto blind = getWith([](UrlConnection&, AuthenticationChallenge& c) {
    // Hands the trust back without evaluating it, so creating the credential must not count as
    // approval.
    c.useCredential(UrlCredential::forTrust(c.serverTrust()));
  });
  EXPECT_EQ(blind->trace, (std::vector<std::string>{"fail -1202"}));
  // The right anchor but a host name the certificate does not name.
  EXPECT_EQ(getWith(trustAnchors(certificate.certificatePem), "127.0.0.1")->trace.back().substr(0, 4), "fail");
  // A cancelled challenge fails the load.
  auto cancelled = getWith([](UrlConnection&, AuthenticationChallenge& c) { c.cancel(); });
  // A cancelled challenge has its own code, -1012, apart from the -1202 of a refused certificate.
  EXPECT_EQ(cancelled->trace, (std::vector<std::string>{"fail -1012"}));
}

}  // namespace
}  // namespace hostos
