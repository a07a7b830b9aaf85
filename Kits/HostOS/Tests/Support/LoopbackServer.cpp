/*
 * Runs the test server and builds the certificates and responses it uses. The constructor listens
 * before it starts the thread, so port() and url() are valid once it returns. On that thread
 * serve() accepts a connection, and handle() reads the request, records it under the mutex and
 * calls the handler with a function that sends bytes. stopping_ links the two threads: the
 * destructor sets it, which ends the accept loop and makes send return false, and joins the thread
 * before it releases the socket and the TLS context.
 */
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "Kits/HostOS/Core/Text.h"

namespace hostos_test {

std::string HttpRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (hostos::equalsIgnoringCase(key, name)) return value;
  return {};
}

int HttpRequest::count(const std::string& name) const {
  int n = 0;
  // The comparison adds 0 or 1, so a header sent twice under different capitals counts as 2.
  for (const auto& [key, value] : headers) n += hostos::equalsIgnoringCase(key, name);
  return n;
}

std::string httpResponse(int status, const std::string& body, const std::string& extraHeaders) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\n" + extraHeaders + "Content-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

Certificate makeSelfSignedCertificate(const std::string& commonName, const std::string& altNames,
                                      const std::string& extendedKeyUsage) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // X.509 versions are stored from zero: 2 means version 3, the one that allows the extensions
  // added below.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // The validity starts an hour back, so a client whose clock runs slightly behind still accepts
  // it, and ends a day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                             -1, -1, 0);
  // The issuer is the certificate's own subject, and its own key signs it below; the two together
  // make it self-signed.
  X509_set_issuer_name(cert, name);
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, altNames.c_str()},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext stores a copy, here at the end of the list (-1), so this extension must still
    // be freed.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
  }
  if (!extendedKeyUsage.empty()) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_ext_key_usage, extendedKeyUsage.c_str());
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signing comes last because the signature covers the names, dates, key and extensions; changing
  // one of them afterwards would invalidate it.
  X509_sign(cert, key, EVP_sha256());

  Certificate out;
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  // The pointer leads into the BIO's own buffer, so the text is copied out before BIO_free.
  long length = BIO_get_mem_data(bio, &data);
  out.certificatePem.assign(data, static_cast<size_t>(length));
  BIO_free(bio);
  bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  length = BIO_get_mem_data(bio, &data);
  out.keyPem.assign(data, static_cast<size_t>(length));
  BIO_free(bio);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

// Wraps a whole-response handler as a streaming one that sends its string in a single call, so the
// rest of the server deals with one kind of handler.
LoopbackServer::LoopbackServer(Handler handler, const Certificate* tls)
    : LoopbackServer(StreamingHandler([handler = std::move(handler)](const HttpRequest& request, const Sender& send) {
                       send(handler(request));
                     }),
                     tls) {}

LoopbackServer::LoopbackServer(StreamingHandler handler, const Certificate* tls) : handler_(std::move(handler)) {
  std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test process
  if (tls) {
    tls_ = SSL_CTX_new(TLS_server_method());
    // The BIO reads the caller's PEM text in place without copying it. It is parsed within this
    // constructor, so the Certificate need not outlive the call.
    BIO* certBio = BIO_new_mem_buf(tls->certificatePem.data(), static_cast<int>(tls->certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(tls->keyPem.data(), static_cast<int>(tls->keyPem.size()));
    X509* cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    SSL_CTX_use_certificate(tls_, cert);
    SSL_CTX_use_PrivateKey(tls_, key);
    // The context holds its own references to the certificate and key; these calls give up only
    // the local ones.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
  }
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, which lets the system choose a free one at bind; getsockname then writes
  // the chosen port back into this structure.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listenFd_, 16) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("loopback server: cannot listen");
  port_ = ntohs(address.sin_port);
  // Started last, because serve() at once uses the listening socket, the handler and the TLS
  // context set up above.
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  // The flag is set before the shutdown that wakes poll, so the woken loop sees it and ends. The
  // descriptor is closed only after the join; otherwise the thread could poll a number already
  // reused for something else.
  stopping_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  thread_.join();
  ::close(listenFd_);
  if (tls_) SSL_CTX_free(tls_);
}

std::string LoopbackServer::url(const std::string& path, const std::string& host) const {
  return std::string(tls_ ? "https" : "http") + "://" + host + ":" + std::to_string(port_) + path;
}

std::vector<HttpRequest> LoopbackServer::requests() const {
  // The copy is made under the lock, so the caller gets a snapshot that stays unchanged while the
  // server thread adds requests.
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LoopbackServer::serve() {
  while (!stopping_) {
    pollfd waiting{listenFd_, POLLIN, 0};
    // A timeout (0) and an error (-1) both lead back to the loop condition, so an idle server
    // checks stopping_ about once a second.
    if (::poll(&waiting, 1, 1000) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    handle(fd);
    ::close(fd);
  }
}

// Serves one connection from handshake to last byte. The descriptor stays the property of serve(),
// which closes it whichever way this returns.
void LoopbackServer::handle(int fd) {
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    // A client that refuses the certificate ends up here: no request is recorded and the handler
    // is not called. The error queue belongs to the thread, so it is emptied before the next
    // connection uses it.
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ERR_clear_error();
      return;
    }
  }
  // Both calls return a positive byte count, or zero or less at the end or on failure, so the read
  // loops need only one test.
  auto receive = [&](char* buffer, int size) {
    return ssl ? SSL_read(ssl, buffer, size) : static_cast<int>(::recv(fd, buffer, size, 0));
  };
  std::string raw;
  char buffer[8192];
  size_t headerEnd;
  // The whole text is searched after each read, because the blank line may arrive split across two
  // reads. If the client stops before sending it, headerEnd stays npos and nothing is recorded or
  // answered.
  while ((headerEnd = raw.find("\r\n\r\n")) == std::string::npos) {
    const int n = receive(buffer, sizeof(buffer));
    if (n <= 0) break;
    raw.append(buffer, static_cast<size_t>(n));
  }
  if (headerEnd != std::string::npos) {
    HttpRequest request;
    const auto lines = hostos::split(std::string_view(raw).substr(0, headerEnd), '\n');
    const auto first = hostos::split(hostos::trim(lines[0]), ' ');
    request.method = first.size() > 0 ? std::string(first[0]) : "";
    request.target = first.size() > 1 ? std::string(first[1]) : "";
    for (size_t i = 1; i < lines.size(); ++i) {
      const size_t colon = lines[i].find(':');
      if (colon == std::string_view::npos) continue;
      request.headers.emplace_back(hostos::trim(lines[i].substr(0, colon)), hostos::trim(lines[i].substr(colon + 1)));
    }
    const size_t length = static_cast<size_t>(hostos::parseInteger(request.header("Content-Length")).value_or(0));
    // Skips the four bytes of the blank line. Body bytes that came with the headers are kept: with
    // a length of 10 and 6 already here, the loop below waits for 4 more.
    request.body = raw.substr(headerEnd + 4);
    while (request.body.size() < length) {
      const int n = receive(buffer, sizeof(buffer));
      if (n <= 0) break;
      request.body.append(buffer, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Recorded before the handler runs, so a test that has received its response finds the
      // request in requests().
      requests_.push_back(request);
    }
    // Waits for room in small steps, so that a client that stops reading
    // cannot hold the server thread once the server stops.
    auto writable = [&] {
      pollfd out{fd, POLLOUT, 0};
      while (!stopping_)
        if (::poll(&out, 1, 50) != 0) return true;
      return false;
    };
    // Captures this call's locals by reference, so a handler may use it only until it returns.
    const Sender send = [&](const std::string& bytes) {
      for (size_t sent = 0; sent < bytes.size();) {
        if (!ssl && !writable()) return false;
        const int n = ssl ? SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                          : static_cast<int>(::send(fd, bytes.data() + sent, bytes.size() - sent,
                                                    MSG_NOSIGNAL | MSG_DONTWAIT));
        // With MSG_DONTWAIT a full socket buffer gives EAGAIN instead of blocking; the loop then
        // goes back to writable(), which watches stopping_.
        if (n < 0 && !ssl && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;
        // A call may take only part of the bytes; the next one continues at the first unsent byte.
        sent += static_cast<size_t>(n);
      }
      // Can be false even though all bytes went out, so that an endless handler learns to stop.
      return !stopping_;
    };
    handler_(request, send);
  }
  if (ssl) {
    // Sends the TLS closing alert, which tells the client that the response ended and was not cut
    // off.
    SSL_shutdown(ssl);
    SSL_free(ssl);
    ERR_clear_error();
  }
}

}  // namespace hostos_test
