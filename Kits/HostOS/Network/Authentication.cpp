/*
 * Checks a server's certificate chain against anchors supplied beforehand, and records the first
 * answer given to a challenge.
 */
#include "Kits/HostOS/Network/Authentication.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include "Kits/HostOS/Network/ServerTrustChain.h"

namespace hostos {

ServerTrust::ServerTrust(std::unique_ptr<Chain> chain) : chain_(std::move(chain)) {}
ServerTrust::~ServerTrust() = default;

bool ServerTrust::setAnchorCertificates(const std::string& pem) {
  X509_STORE* anchors = X509_STORE_new();
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  int added = 0;
  // Reading stops at the end of the text or at the first block that does not parse; certificates
  // added before that still count.
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    added += X509_STORE_add_cert(anchors, cert) == 1;
    // The store holds its own reference, so this one is released.
    X509_free(cert);
  }
  BIO_free(bio);
  if (added == 0) {
    X509_STORE_free(anchors);
    return false;
  }
  chain_->setAnchors(anchors);
  // A verdict reached with earlier anchors no longer applies; `evaluate` must run again.
  trusted_ = false;
  return true;
}

bool ServerTrust::evaluate() {
  trusted_ = chain_->verifyAgainstAnchors();
  return trusted_;
}

void AuthenticationChallenge::setAnswer(Answer answer) {
  if (answer_ == Answer::None) answer_ = answer;
}

void AuthenticationChallenge::useCredential(const UrlCredential& credential) {
  // Checked before the copy, so a late call cannot replace the stored credential.
  if (answer_ != Answer::None) return;
  credential_ = credential;
  setAnswer(Answer::UseCredential);
}

void AuthenticationChallenge::performDefaultHandling() { setAnswer(Answer::DefaultHandling); }
void AuthenticationChallenge::cancel() { setAnswer(Answer::Cancel); }

}  // namespace hostos
