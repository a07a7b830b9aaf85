#pragma once
// Authentication during URL loading: the protection space a challenge comes
// from, the credential that answers it, the server's certificate chain
// (`ServerTrust`), and the challenge with its three answers.
//
// Server trust is never accepted blindly: default handling verifies the chain
// against the system's anchors; a trust credential is accepted only for a
// trust that `evaluate` has verified against explicit anchor certificates.
// The host name is always checked by the transport as well.
//
// Main thread only (challenges are raised on the thread that runs the loader).
#include <memory>
#include <string>

namespace hostos {

inline constexpr const char* kAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";
inline constexpr const char* kAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
inline constexpr const char* kAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";
inline constexpr const char* kAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";

struct ProtectionSpace {
  std::string host;
  int port = 0;
  std::string protocol;              // "http" or "https"
  std::string realm;                 // empty when the server names none
  std::string authenticationMethod;  // one of the constants above
};

// The certificate chain a TLS server presented. Opaque; lives as long as the challenge.
class ServerTrust {
 public:
  struct Chain;
  explicit ServerTrust(std::unique_ptr<Chain> chain);
  ~ServerTrust();

  // Anchors in PEM form (one or more certificates) that `evaluate` verifies against.
  bool setAnchorCertificates(const std::string& pem);
  // Verifies the chain against the anchors set above; false when none are set.
  bool evaluate();
  bool evaluatedSuccessfully() const { return trusted_; }
  Chain& chain() { return *chain_; }

 private:
  std::unique_ptr<Chain> chain_;
  bool trusted_ = false;
};

struct UrlCredential {
  enum class Persistence { None, ForSession, Permanent };
  std::string user, password;
  Persistence persistence = Persistence::None;
  ServerTrust* trust = nullptr;  // set for a trust credential; not owned

  static UrlCredential withUser(std::string user, std::string password, Persistence persistence) {
    return UrlCredential{std::move(user), std::move(password), persistence, nullptr};
  }
  static UrlCredential forTrust(ServerTrust* trust) { return UrlCredential{{}, {}, Persistence::None, trust}; }
};

class AuthenticationChallenge {
 public:
  enum class Answer { None, UseCredential, DefaultHandling, Cancel };

  AuthenticationChallenge(ProtectionSpace space, int previousFailureCount, ServerTrust* trust)
      : space_(std::move(space)), previousFailureCount_(previousFailureCount), trust_(trust) {}

  const ProtectionSpace& protectionSpace() const { return space_; }
  int previousFailureCount() const { return previousFailureCount_; }
  ServerTrust* serverTrust() const { return trust_; }  // server-trust challenges only

  // The sender's three answers; the first answer counts.
  void useCredential(const UrlCredential& credential);
  void performDefaultHandling();
  void cancel();

  Answer answer() const { return answer_; }
  const UrlCredential& credential() const { return credential_; }

 private:
  void setAnswer(Answer answer);

  ProtectionSpace space_;
  int previousFailureCount_;
  ServerTrust* trust_;
  Answer answer_ = Answer::None;
  UrlCredential credential_;
};

}  // namespace hostos
