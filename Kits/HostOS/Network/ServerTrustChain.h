#pragma once
// The OpenSSL side of `ServerTrust`: the chain being verified during a TLS
// handshake and the anchors an application supplied. Internal to URL loading.
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "Kits/HostOS/Network/Authentication.h"

namespace hostos {

struct ServerTrust::Chain {
  explicit Chain(X509_STORE_CTX* handshake) : handshake(handshake) {}
  ~Chain() {
    if (anchors) X509_STORE_free(anchors);
  }
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;

  void setAnchors(X509_STORE* store) {
    if (anchors) X509_STORE_free(anchors);
    anchors = store;
  }

  // Verifies the presented chain against `anchors` only, for the purpose of
  // a TLS server (a certificate limited to other uses is refused).
  bool verifyAgainstAnchors() const {
    if (!anchors) return false;
    X509* leaf = X509_STORE_CTX_get0_cert(handshake);
    STACK_OF(X509)* untrusted = X509_STORE_CTX_get0_untrusted(handshake);
    X509_STORE_CTX* check = X509_STORE_CTX_new();
    bool ok = check && X509_STORE_CTX_init(check, anchors, leaf, untrusted) == 1 &&
              X509_STORE_CTX_set_purpose(check, X509_PURPOSE_SSL_SERVER) == 1 && X509_verify_cert(check) == 1;
    if (check) X509_STORE_CTX_free(check);
    return ok;
  }

  // Verifies the presented chain against the system's anchors (the handshake's store).
  bool verifyAgainstSystem() const { return X509_verify_cert(handshake) == 1; }

  X509_STORE_CTX* handshake;  // not owned; valid during the handshake callback
  X509_STORE* anchors = nullptr;
};

}  // namespace hostos
