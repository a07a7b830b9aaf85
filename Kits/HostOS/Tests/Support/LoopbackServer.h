#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for URL-loading
// tests: plain or TLS with a certificate made at start-up. One connection at
// a time on its own thread; each request is recorded and answered by the
// test's handler with raw response bytes, at once or piece by piece; the
// connection then closes.
#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace hostos_test {

struct HttpRequest {
  std::string method, target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The value of a header (first match, case-insensitive), or "".
  std::string header(const std::string& name) const;
  int count(const std::string& name) const;
};

// "HTTP/1.1 <status> X\r\n" + headers + Content-Length + "Connection: close" + body.
std::string httpResponse(int status, const std::string& body, const std::string& extraHeaders = "");

// A self-signed certificate and its key, PEM.
struct Certificate {
  std::string certificatePem, keyPem;
};
// `altNames` as in "DNS:localhost,IP:127.0.0.1"; `extendedKeyUsage` as in
// "clientAuth" limits what the certificate is for ("": no limit).
Certificate makeSelfSignedCertificate(const std::string& commonName, const std::string& altNames,
                                      const std::string& extendedKeyUsage = "");

class LoopbackServer {
 public:
  using Handler = std::function<std::string(const HttpRequest&)>;
  // Writes bytes to the client; false once the client is gone or the server stops.
  using Sender = std::function<bool(const std::string&)>;
  // Answers in pieces, for as long as it likes (endless or slow responses).
  using StreamingHandler = std::function<void(const HttpRequest&, const Sender&)>;

  explicit LoopbackServer(Handler handler, const Certificate* tls = nullptr);
  explicit LoopbackServer(StreamingHandler handler, const Certificate* tls = nullptr);
  ~LoopbackServer();

  int port() const { return port_; }
  // "http(s)://<host>:<port><path>"
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
  std::vector<HttpRequest> requests() const;

 private:
  void serve();
  void handle(int fd);

  StreamingHandler handler_;
  SSL_CTX* tls_ = nullptr;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  std::thread thread_;
};

}  // namespace hostos_test
