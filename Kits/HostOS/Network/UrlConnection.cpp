/*
 * Runs URL loads on libcurl's multi interface from a run loop and reports them to delegates.
 * `UrlLoader::add` sets up one transfer per connection, and `pump` lets curl work, turns finished
 * transfers into events, delivers them and drops what is done or cancelled. Curl's callbacks fill
 * the transfer's state: headers and upload progress are recorded or queued, while body bytes go
 * straight to the delegate after the queue is emptied. A 401 that asks for a credential is held
 * back until its transfer ends, and the delegate's answer then decides between resending, failing
 * and passing the 401 on. Server certificates are put to the delegate inside the handshake.
 */
#include "Kits/HostOS/Network/UrlConnection.h"

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <sys/stat.h>

#include "Kits/HostOS/Network/ServerTrustChain.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Kits/HostOS/Core/Text.h"

namespace hostos {
namespace {

UrlError makeError(int code, std::string description) {
  UrlError error;
  error.code = code;
  error.localizedDescription = std::move(description);
  return error;
}

// Whether a file URL names a folder: curl reads one as an empty file, where
// the platform fails the load.
bool namesFolder(CURL* easy, const Url& url) {
  // The path is unescaped first because `stat` needs the real file name. A path that cannot be
  // read counts as no folder, so the load goes on and curl reports the missing file, which
  // `errorForCurl` maps to FileDoesNotExist.
  int length = 0;
  char* path = curl_easy_unescape(easy, url.path().data(), static_cast<int>(url.path().size()), &length);
  struct stat info;
  const bool folder = path != nullptr && stat(std::string(path, static_cast<size_t>(length)).c_str(), &info) == 0 &&
                      S_ISDIR(info.st_mode);
  curl_free(path);
  return folder;
}

// `detail` must not be null, since the default case reads its first character. An empty buffer
// means curl wrote no message, and the general text for the code is used instead.
UrlError errorForCurl(CURLcode code, const char* detail) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return urlErrorWithCode(UrlError::UnsupportedURL);
    case CURLE_URL_MALFORMAT: return urlErrorWithCode(UrlError::BadURL);
    case CURLE_COULDNT_RESOLVE_HOST: return urlErrorWithCode(UrlError::CannotFindHost);
    case CURLE_COULDNT_CONNECT: return urlErrorWithCode(UrlError::CannotConnectToHost);
    case CURLE_OPERATION_TIMEDOUT: return urlErrorWithCode(UrlError::TimedOut);
    case CURLE_PEER_FAILED_VERIFICATION: return urlErrorWithCode(UrlError::ServerCertificateUntrusted);
    case CURLE_SSL_CONNECT_ERROR: return urlErrorWithCode(UrlError::SecureConnectionFailed);
    case CURLE_FILE_COULDNT_READ_FILE: return urlErrorWithCode(UrlError::FileDoesNotExist);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return urlErrorWithCode(UrlError::NetworkConnectionLost);
    case CURLE_TOO_MANY_REDIRECTS: return urlErrorWithCode(-1007);
    case CURLE_BAD_CONTENT_ENCODING: return urlErrorWithCode(UrlError::CannotDecodeContentData);
    default: return makeError(UrlError::Unknown, std::string("unknown error: ") + (*detail ? detail : curl_easy_strerror(code)));
  }
}

// The exact comparison relies on `Url` storing the scheme in lower case.
bool isHttpScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// The text an HTTP request goes out with: the bytes of a UTF-8 path, query or
// fragment outside ASCII percent-encoded, as a browser sends them, so that
// "?name=Zo\xc3\xab" reaches the server as "?name=Zo%C3%AB" and not as bytes
// a request line may not hold. The scheme and host (an international name
// stays one) and everything ASCII pass as written; other URLs are unchanged.
std::string requestText(const Url& url) {
  const std::string& text = url.absoluteString();
  if (!isHttpScheme(url.scheme())) return text;
  const size_t authority = text.find("://");
  const size_t rest = authority == std::string::npos ? 0 : text.find_first_of("/?#", authority + 3);
  if (rest == std::string::npos) return text;
  std::string out = text.substr(0, rest);
  for (size_t i = rest; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) out += text[i];
    else out += formatString("%%%02X", c);
  }
  return out;
}

// A coded body is handed on decoded, so its Content-Length (of the coded
// bytes) says nothing of how many bytes the caller will get.
bool isContentCoded(const HeaderList& headers) {
  const auto coding = findHeader(headers, "Content-Encoding");
  return coding && !trim(*coding).empty() && toLower(trim(*coding)) != "identity";
}

// The largest response header block accepted (status line and fields).
const size_t kMaxHeaderBlockBytes = 256 * 1024;

// An HTTP method is a token: one or more of the visible characters that are
// not delimiters, so nothing else can ride along on the request line.
bool isHttpToken(const std::string& text) {
  static const std::string kTokenSymbols = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || kTokenSymbols.find(c) != std::string::npos;
  });
}

// `realm="x"` out of a WWW-Authenticate value.
std::string realmOf(const std::string& challenge) {
  // The search runs on a lower-case copy and the cut on the original, so "Realm=" is found and the
  // realm keeps its case; both must have the same byte offsets. A quoted realm may hold a comma:
  // `realm="A, B"` gives "A, B", while `realm=A, x=1` gives "A".
  const std::string lower = toLower(challenge);
  const size_t at = lower.find("realm=");
  if (at == std::string::npos) return {};
  std::string_view rest = std::string_view(challenge).substr(at + 6);
  if (rest.starts_with('"')) {
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find('"')));
  }
  return std::string(trim(rest.substr(0, rest.find(','))));
}

// Shared by all loaders, because curl's global setup is for the whole process and must come before
// the first handle is made.
std::once_flag curlInitialised;

}  // namespace

// The state of one connection's load. Curl holds raw pointers to this object and to its error
// buffer, so it must not move while its handle lives; `State` therefore keeps transfers by
// unique_ptr, and growth of that list leaves them in place.
struct UrlLoader::Transfer {
  // What the transfer reports to its delegate, queued on curl's callbacks
  // and delivered on the run loop.
  struct Event {
    // SentBody uses the three counters, Response uses `response`, Data uses `bytes` and Failed
    // uses `error`. Data is queued only for the held body of a 401; other body bytes pass through
    // `deliverData` without being copied into an event.
    enum Kind { SentBody, Response, Data, Finished, Failed };
    explicit Event(Kind kind) : kind(kind) {}
    Kind kind;
    UrlResponse response;
    std::vector<uint8_t> bytes;
    int64_t written = 0, totalWritten = 0, totalExpected = 0;
    UrlError error;
  };

  UrlLoader* loader = nullptr;
  std::shared_ptr<UrlConnection> connection;
  Url url;  // what curl fetches: the request URL without user information
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char curlError[CURL_ERROR_SIZE] = {};

  // The header block being read, and the last complete one.
  int readingStatus = 0;
  HeaderList readingHeaders;
  std::unordered_map<std::string, size_t> readingHeaderIndex;  // lower-case name -> entry of readingHeaders
  size_t readingHeaderBytes = 0;
  bool headerBlockTooLarge = false;
  // Stays false until a complete header block was accepted, which lets `pump` tell a server that
  // gave no usable answer from a failure later in the load.
  bool haveBlock = false;
  int blockStatus = 0;
  HeaderList blockHeaders;

  bool responseQueued = false;
  bool holdingChallenge = false;  // a credential challenge waits for the transfer to end
  std::vector<uint8_t> heldBody;
  int credentialChallenges = 0;
  bool skipNegotiation401 = false;  // digest: curl's own first round trip
  enum class Trust { Unchecked, Accepted, Refused, Cancelled } trust = Trust::Unchecked;  // of the last handshake
  int64_t uploaded = 0;
  std::deque<Event> events;
  bool done = false;

  // The easy handle goes first because it still refers to the header list. It must already be out
  // of the multi handle, which `pump` and the loader's destructor see to.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  bool cancelled() const { return connection->cancelled_; }

  // Leaves `expectedContentLength` at its initial value when the length is unknown.
  // "Content-Length: 500" counts as 500 for a plain body, but is ignored if the body is chunked or
  // content-coded, since the caller would then receive a different number of bytes.
  UrlResponse makeResponse() const {
    UrlResponse response(url);
    response.isHTTP = isHttpScheme(url.scheme());
    if (response.isHTTP) {
      response.statusCode = blockStatus;
      response.allHeaderFields = blockHeaders;
      const auto length = findHeader(blockHeaders, "Content-Length");
      const auto encoding = findHeader(blockHeaders, "Transfer-Encoding");
      const auto parsed = length ? parseInteger(*length) : std::nullopt;
      if (parsed && *parsed >= 0 && !(encoding && toLower(*encoding).find("chunked") != std::string::npos) &&
          !isContentCoded(blockHeaders))
        response.expectedContentLength = *parsed;
    } else {
      curl_off_t length = -1;
      if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        response.expectedContentLength = length;
    }
    return response;
  }

  bool isCredentialChallenge() const {
    return isHttpScheme(url.scheme()) && blockStatus == 401 && findHeader(blockHeaders, "WWW-Authenticate");
  }

  // Called from several places, so the flag keeps the delegate from seeing a second response. It
  // must run before body data or Finished is handed on, as delegates get the response first.
  void queueResponseOnce() {
    if (responseQueued) return;
    responseQueued = true;
    Event event(Event::Response);
    event.response = makeResponse();
    events.push_back(std::move(event));
  }

  // True when the bytes go to the delegate now (after what is queued before
  // them); false when they are held with a credential challenge.
  bool received(const char* bytes, size_t length) {
    // Decided on the first body bytes, when the header block is complete. Once the response is
    // queued it is too late to hold anything, so that case is excluded.
    if (!responseQueued && !holdingChallenge && isCredentialChallenge()) holdingChallenge = true;
    if (holdingChallenge) {
      heldBody.insert(heldBody.end(), bytes, bytes + length);
      return false;
    }
    queueResponseOnce();
    return true;
  }

  void deliverNow(const uint8_t* bytes, size_t length) { loader->deliverData(*this, bytes, length); }

  // False (the transfer stops) once the header block passes its limit.
  bool headerLine(std::string_view line) {
    readingHeaderBytes += line.size();
    if (line.starts_with("HTTP/")) {
      readingHeaders.clear();
      readingHeaderIndex.clear();
      // The limit applies to each block separately: a redirect's header block does not count
      // against the block that follows it.
      readingHeaderBytes = line.size();
      const auto words = split(trim(line), ' ');
      // "HTTP/1.1 404 Not Found" gives 404 from its second word. A status that is missing or not a
      // number becomes 0.
      readingStatus = words.size() >= 2 ? static_cast<int>(parseInteger(words[1]).value_or(0)) : 0;
      return true;
    }
    if (readingHeaderBytes > kMaxHeaderBlockBytes) {
      headerBlockTooLarge = true;
      return false;
    }
    if (trim(line).empty()) {
      // With digest, curl first sends the request to get the server's nonce and then answers that
      // 401 itself. The block is dropped once, so it is not mistaken for a refusal of the
      // credential; a second 401 is recorded and leads to a new challenge.
      if (readingStatus == 401 && skipNegotiation401) {
        skipNegotiation401 = false;
        return true;
      }
      // An interim block such as 100 is not kept, and the next status line clears it. A later
      // block replaces an earlier one, so after a redirect the final answer's fields remain.
      if (readingStatus >= 200 || readingStatus == 0) {
        haveBlock = true;
        blockStatus = readingStatus;
        blockHeaders = readingHeaders;
      }
      return true;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    HeaderField field{std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))};
    // Repeated fields are joined under the first spelling: "Vary: a" and "vary: b" become one
    // field "Vary" with the value "a, b". The index spares a search through the list for each
    // line.
    auto [entry, added] = readingHeaderIndex.emplace(toLower(field.name), readingHeaders.size());
    if (added) readingHeaders.push_back(std::move(field));
    else readingHeaders[entry->second].value += ", " + field.value;
    return true;
  }

  // Curl reports running totals, often the same one again. Totals of 1000, 1000 and 3000 queue two
  // events, with 1000 and 2000 bytes written. A total that does not grow is ignored.
  void progress(curl_off_t uploadTotal, curl_off_t uploadNow) {
    if (uploadNow <= uploaded) return;
    Event event(Event::SentBody);
    event.written = uploadNow - uploaded;
    event.totalWritten = uploadNow;
    event.totalExpected = uploadTotal;
    uploaded = uploadNow;
    events.push_back(std::move(event));
  }

  ProtectionSpace protectionSpace(const char* method) const {
    ProtectionSpace space;
    const char* effective = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
    // After a redirect the asking host may differ from the requested one, so curl's current URL is
    // used, and the request URL only if that is absent or does not parse.
    const auto where = effective ? Url::parse(effective) : std::nullopt;
    const Url& from = where ? *where : url;
    space.host = from.host();
    space.protocol = from.scheme();
    space.port = from.port().value_or(from.scheme() == "https" ? 443 : 80);
    space.authenticationMethod = method;
    return space;
  }

  // Sends the request again with a credential, to the host that asked for it.
  void resendWithCredential(CURLM* multi, const UrlCredential& credential, bool digest) {
    // The handle has to leave the multi handle and be added again, or curl would not run a
    // finished transfer a second time. What the first answer left behind is cleared in between: a
    // leftover `done` or `holdingChallenge` would make `deliver` ask the delegate again before the
    // new answer arrived.
    curl_multi_remove_handle(multi, easy);
    curl_easy_setopt(easy, CURLOPT_USERNAME, credential.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, credential.password.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC);
    skipNegotiation401 = digest;
    readingStatus = blockStatus = 0;
    haveBlock = holdingChallenge = false;
    readingHeaders.clear();
    readingHeaderIndex.clear();
    readingHeaderBytes = 0;
    blockHeaders.clear();
    heldBody.clear();
    uploaded = 0;
    done = false;
    curl_multi_add_handle(multi, easy);
  }
};

namespace {

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  const bool accepted = static_cast<UrlLoader::Transfer*>(user)->headerLine(std::string_view(data, size * count));
  // A count other than the one curl passed in makes it abort the transfer; `headerBlockTooLarge`
  // then selects the error text in `pump`.
  return accepted ? size * count : 0;
}

size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<UrlLoader::Transfer*>(user);
  if (transfer->cancelled()) return CURL_WRITEFUNC_ERROR;
  if (transfer->received(data, size * count))
    transfer->deliverNow(reinterpret_cast<const uint8_t*>(data), size * count);
  return size * count;
}

// A nonzero result makes curl abort, so a cancelled load also stops while no body bytes arrive.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow) {
  auto* transfer = static_cast<UrlLoader::Transfer*>(user);
  if (transfer->cancelled()) return 1;
  transfer->progress(uploadTotal, uploadNow);
  return 0;
}

// Runs inside the TLS handshake: offers the server's chain to the delegate.
int onVerifyChain(X509_STORE_CTX* handshake, void* user) {
  auto* transfer = static_cast<UrlLoader::Transfer*>(user);
  // `trust` wraps a handshake context that is valid only during this callback and is itself a
  // local, so the delegate has to answer before it returns and must not keep a pointer to either.
  ServerTrust trust(std::make_unique<ServerTrust::Chain>(handshake));
  AuthenticationChallenge challenge(transfer->protectionSpace(kAuthenticationMethodServerTrust), 0, &trust);
  if (!transfer->cancelled())
    transfer->connection->delegate().willSendRequestForAuthenticationChallenge(*transfer->connection, challenge);
  using Trust = UrlLoader::Transfer::Trust;
  switch (challenge.answer()) {
    case AuthenticationChallenge::Answer::DefaultHandling:
      transfer->trust = trust.chain().verifyAgainstSystem() ? Trust::Accepted : Trust::Refused;
      break;
    case AuthenticationChallenge::Answer::UseCredential:
      // The credential must carry this very trust object, and its evaluation must have succeeded.
      // A credential with just a user and password, or one made for another handshake, is refused.
      if (challenge.credential().trust == &trust && trust.evaluatedSuccessfully()) {
        X509_STORE_CTX_set_error(handshake, X509_V_OK);
        transfer->trust = Trust::Accepted;
      } else {
        X509_STORE_CTX_set_error(handshake, X509_V_ERR_CERT_UNTRUSTED);
        transfer->trust = Trust::Refused;
      }
      break;
    // None and Cancel end up here, so a challenge left without an answer stops the handshake. The
    // outcome is stored because curl's result code alone would not tell `pump` whether the chain
    // was refused or the delegate cancelled.
    default:
      X509_STORE_CTX_set_error(handshake, X509_V_ERR_APPLICATION_VERIFICATION);
      transfer->trust = Trust::Cancelled;
  }
  return transfer->trust == Trust::Accepted ? 1 : 0;
}

CURLcode onSslContext(CURL*, void* context, void* user) {
  // This replaces OpenSSL's own chain check, so the result of `onVerifyChain` decides about the
  // chain. Curl's comparison of the host name with the certificate is separate and stays on
  // through CURLOPT_SSL_VERIFYHOST.
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), onVerifyChain, user);
  return CURLE_OK;
}

}  // namespace

struct UrlLoader::State {
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;
  // Data reaches delegates from inside curl's transfer step, where no handle
  // may be added: connections started meanwhile join after it.
  bool performing = false;
  bool deliveredData = false;  // during the last transfer step
  std::vector<CURL*> waiting;

  void attach(CURL* easy) {
    if (performing) waiting.push_back(easy);
    else curl_multi_add_handle(multi, easy);
  }
};

// The loader registers with the loop last, when the multi handle its source methods use exists.
UrlLoader::UrlLoader(RunLoop& loop) : loop_(loop), state_(std::make_unique<State>()) {
  std::call_once(curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  state_->multi = curl_multi_init();
  loop_.addSource(this);
}

// The order matters: the loop must stop calling first, then handles leave the multi handle, then
// they are freed, and the multi handle goes last. Events still queued are dropped without a call
// to the delegate.
UrlLoader::~UrlLoader() {
  loop_.removeSource(this);
  for (auto& transfer : state_->transfers) curl_multi_remove_handle(state_->multi, transfer->easy);
  state_->transfers.clear();
  curl_multi_cleanup(state_->multi);
}

UrlLoader& UrlLoader::main() {
  static UrlLoader loader(RunLoop::main());
  return loader;
}

size_t UrlLoader::activeCount() const { return state_->transfers.size(); }

// While transfers exist this is 2 ms, so `pump` gets a turn often even if nothing wakes the loop;
// without transfers it is negative.
double UrlLoader::maxWait() const { return state_->transfers.empty() ? -1.0 : 0.002; }

bool UrlLoader::canWaitForActivity() const { return !state_->transfers.empty(); }

// Rounded up, so that a wait of 0.0004 s becomes 1 ms. Cut to 0 it would return at once and the
// loop would spin.
void UrlLoader::waitForActivity(double seconds) {
  curl_multi_poll(state_->multi, nullptr, 0, static_cast<int>(std::ceil(seconds * 1000.0)), nullptr);
}

void UrlLoader::wakeUp() { curl_multi_wakeup(state_->multi); }

void UrlLoader::add(std::shared_ptr<UrlConnection> connection) {
  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.loader = this;
  t.connection = std::move(connection);
  const UrlRequest& request = t.connection->request_;
  // With the user information left in, curl would take the name and password from the URL and send
  // them unasked. They are dropped here, and a credential is set only from a delegate's answer.
  t.url = request.url.withoutUserInfo();
  t.easy = curl_easy_init();
  state_->transfers.push_back(std::move(transfer));

  const std::string& scheme = t.url.scheme();
  const bool supported = isHttpScheme(scheme) || scheme == "file";
  std::optional<UrlError> refusal;
  if (!supported)
    refusal = urlErrorWithCode(UrlError::UnsupportedURL);
  else if (!isHttpToken(request.httpMethod))
    refusal = makeError(UrlError::BadURL, "the request method is not an HTTP token");
  else if (t.url.isFileURL() && namesFolder(t.easy, t.url))
    refusal = urlErrorWithCode(UrlError::FileIsDirectory);
  // A refused request is not reported from here. Its Failed event waits for the next `pump`, so
  // the caller has its connection before the delegate hears of the failure. The handle is not
  // given to curl.
  if (refusal) {
    t.done = true;
    Transfer::Event failed(Transfer::Event::Failed);
    failed.error = std::move(*refusal);
    t.events.push_back(std::move(failed));
    return;
  }

  CURL* easy = t.easy;
  const std::string target = requestText(t.url);
  // Curl copies this string, so the local may go away when the function ends.
  curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.curlError);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  // A web server may not redirect a load to a local file, although a file URL can be requested
  // directly.
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Offered as a phone offers it, and whatever the server compresses is
  // handed on decoded: callers never see content-coded bytes.
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
  curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Every handshake offers the server's chain to the delegate, so no session is reused.
  curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, onSslContext);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &t);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  // Whole seconds, at least 1: 60.9 becomes 60 and 0.2 becomes 1. A 0 would turn off the low-speed
  // check and give the connect timeout curl's default. The load fails as timed out when its speed
  // stays below the limit for this long, and the limit too is at least 1, since 0 disables it.
  const long idle = static_cast<long>(std::max(request.timeoutInterval, 1.0));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, idle);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(std::max<int64_t>(request.minimumBytesPerSecond, 1)));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, idle);
  // A limit on the whole load, set only if the request has one. The value is at least 1 ms because
  // 0 means no limit to curl: 0.0002 s would otherwise be cut from 0.2 ms to 0.
  if (request.timeoutIntervalForResource > 0)
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(request.timeoutIntervalForResource * 1000.0, 1.0)));

  const std::string& method = request.httpMethod;
  if (method == "HEAD") curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  else if (method != "GET" && method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  // Setting the body makes curl use POST; for a method such as PUT the custom name set above
  // replaces the word. A body on GET or HEAD is not sent.
  if (method == "POST" || (!request.httpBody.empty() && method != "GET" && method != "HEAD")) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.httpBody.size()));
    // Curl does not copy these bytes, so the request's body must stay unchanged until the load
    // ends; `t.connection` keeps the connection alive for that time. An empty POST passes ""
    // because a null pointer would make curl ask its read callback for a body.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.httpBody.empty() ? "" : reinterpret_cast<const char*>(request.httpBody.data()));
  }
  for (const HeaderField& field : request.allHeaderFields()) {
    if (field.name.find_first_of(":\r\n") != std::string::npos || field.value.find_first_of("\r\n") != std::string::npos) {
      systemLog("URL loading: header field '%s' dropped: it holds a line break or colon", field.name.c_str());
      continue;
    }
    t.headers = curl_slist_append(t.headers, (field.name + ": " + field.value).c_str());
  }
  // An entry with no value removes the header. Curl could otherwise send "Expect: 100-continue"
  // with a larger body and hold the body back while it waits for the server.
  t.headers = curl_slist_append(t.headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
  state_->attach(easy);
}

// One turn of the loader; returns whether there was anything to deliver. `onData` may call
// delegates during curl's step, while the other events are delivered after it.
bool UrlLoader::pump() {
  if (state_->transfers.empty()) return false;
  int running = 0;
  state_->deliveredData = false;
  state_->performing = true;
  curl_multi_perform(state_->multi, &running);
  state_->performing = false;
  // The waiting handles join before the clean-up below, so a connection that was started and
  // cancelled within the same step is taken out again in the normal way.
  for (CURL* easy : state_->waiting) curl_multi_add_handle(state_->multi, easy);
  state_->waiting.clear();
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(state_->multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    t->done = true;
    const CURLcode result = message->data.result;
    // A challenge with an empty body is only seen here.
    if (result == CURLE_OK && !t->responseQueued && t->isCredentialChallenge()) t->holdingChallenge = true;
    // No event is queued, so the transfer stays in the list with `done` set and `deliver` puts the
    // question to the delegate.
    if (result == CURLE_OK && t->holdingChallenge) continue;  // answered in `deliver`
    Transfer::Event event(result == CURLE_OK ? Transfer::Event::Finished : Transfer::Event::Failed);
    // An answer without a body, such as a 204 or one to HEAD, did not pass through `received`, so
    // its response is queued here ahead of Finished. On failure the more specific causes are
    // tested before curl's own code, which would name them less exactly.
    if (result == CURLE_OK) t->queueResponseOnce();
    else if (t->trust == Transfer::Trust::Cancelled) event.error = urlErrorWithCode(UrlError::UserCancelledAuthentication);
    else if (t->trust == Transfer::Trust::Refused)
      event.error = urlErrorWithCode(UrlError::ServerCertificateUntrusted);
    else if (t->headerBlockTooLarge)
      event.error = makeError(UrlError::BadServerResponse, "the response's header block is larger than 256 KB");
    // curl refuses a header line above its own limit with its out-of-memory code.
    else if (result == CURLE_OUT_OF_MEMORY && !t->haveBlock)
      event.error = makeError(UrlError::BadServerResponse, "a response header line is longer than " +
                                                               std::to_string(CURL_MAX_HTTP_HEADER / 1024) + " KB");
    // curl names a reply with no HTTP status line an unsupported protocol;
    // the URL was fine, the server's answer was not.
    else if (result == CURLE_UNSUPPORTED_PROTOCOL && isHttpScheme(t->url.scheme()) && !t->haveBlock)
      event.error = makeError(UrlError::BadServerResponse, "bad server response");
    else event.error = errorForCurl(result, t->curlError);
    t->events.push_back(std::move(event));
  }

  bool worked = state_->deliveredData;
  // Delivery may start new connections; they join the list and wait for the next turn.
  const size_t count = state_->transfers.size();
  for (size_t i = 0; i < count && i < state_->transfers.size(); ++i) {
    Transfer& t = *state_->transfers[i];
    worked = worked || !t.events.empty() || t.done;
    deliver(t);
  }
  auto finished = std::remove_if(state_->transfers.begin(), state_->transfers.end(), [this](auto& t) {
    // A finished transfer stays while it has events to deliver or a challenge to settle; a
    // cancelled one goes at once, whatever is still queued.
    if (!(t->done && t->events.empty() && !t->holdingChallenge) && !t->cancelled()) return false;
    curl_multi_remove_handle(state_->multi, t->easy);
    t->connection->finished_ = true;
    return true;
  });
  // Destroying the transfers releases the connections and may run their destructors.
  std::vector<std::unique_ptr<Transfer>> gone(std::make_move_iterator(finished),
                                              std::make_move_iterator(state_->transfers.end()));
  state_->transfers.erase(finished, state_->transfers.end());
  return worked;
}

// The queue is emptied first so that the response arrives before its bytes. The delegate may
// cancel while handling it, as `CollectingDelegate` does for a body that is too large, hence the
// check before the data call.
void UrlLoader::deliverData(Transfer& t, const uint8_t* bytes, size_t length) {
  state_->deliveredData = true;
  deliver(t);
  if (!t.connection->cancelled_) t.connection->delegate().didReceiveData(*t.connection, bytes, length);
}

void UrlLoader::deliver(Transfer& t) {
  UrlConnection& connection = *t.connection;
  UrlConnectionDelegate& delegate = connection.delegate();
  // The cancel flag is read again before each event because a delegate may cancel in any of these
  // calls, and it must hear nothing after that.
  while (!t.events.empty() && !connection.cancelled_) {
    Transfer::Event event = std::move(t.events.front());
    t.events.pop_front();
    switch (event.kind) {
      case Transfer::Event::SentBody:
        delegate.didSendBodyData(connection, event.written, event.totalWritten, event.totalExpected);
        break;
      case Transfer::Event::Response: delegate.didReceiveResponse(connection, event.response); break;
      case Transfer::Event::Data: delegate.didReceiveData(connection, event.bytes.data(), event.bytes.size()); break;
      case Transfer::Event::Finished: delegate.didFinishLoading(connection); break;
      case Transfer::Event::Failed: delegate.didFailWithError(connection, event.error); break;
    }
  }
  if (!t.done || !t.holdingChallenge || connection.cancelled_) return;

  // The server asked for a credential and the transfer has ended: ask the delegate.
  const std::string scheme = toLower(findHeader(t.blockHeaders, "WWW-Authenticate").value_or(""));
  const bool digest = scheme.starts_with("digest");
  const char* method = digest ? kAuthenticationMethodHTTPDigest
                              : scheme.starts_with("basic") ? kAuthenticationMethodHTTPBasic : kAuthenticationMethodDefault;
  ProtectionSpace space = t.protectionSpace(method);
  // `holdingChallenge` is set only where `isCredentialChallenge` has found this header, and the
  // dereference relies on that.
  space.realm = realmOf(*findHeader(t.blockHeaders, "WWW-Authenticate"));
  AuthenticationChallenge challenge(space, t.credentialChallenges, nullptr);
  delegate.willSendRequestForAuthenticationChallenge(connection, challenge);
  if (connection.cancelled_) return;
  switch (challenge.answer()) {
    case AuthenticationChallenge::Answer::UseCredential:
      // A server-trust credential cannot answer a request for a user and password, so it is
      // treated as a cancel. The raised count tells the delegate in a further challenge that its
      // last credential was not accepted.
      if (!challenge.credential().trust) {
        ++t.credentialChallenges;
        // The handle can be added directly, without `State::attach`: a transfer with a held
        // challenge is marked done only after curl's step is over.
        t.resendWithCredential(state_->multi, challenge.credential(), digest);
        return;
      }
      [[fallthrough]];
    case AuthenticationChallenge::Answer::None:
    case AuthenticationChallenge::Answer::Cancel: {
      t.holdingChallenge = false;
      Transfer::Event failed(Transfer::Event::Failed);
      failed.error = urlErrorWithCode(UrlError::UserCancelledAuthentication);
      t.events.push_back(std::move(failed));
      break;
    }
    case AuthenticationChallenge::Answer::DefaultHandling: {
      // Without a credential the 401 response itself is the answer.
      t.holdingChallenge = false;
      std::vector<uint8_t> body = std::move(t.heldBody);
      t.queueResponseOnce();
      if (!body.empty()) {
        Transfer::Event data(Transfer::Event::Data);
        data.bytes = std::move(body);
        t.events.push_back(std::move(data));
      }
      t.events.push_back(Transfer::Event(Transfer::Event::Finished));
      break;
    }
  }
  // Delivers what the answer has just queued. `holdingChallenge` is false by now, so this second
  // call ends after the queue and does not ask again.
  deliver(t);
}

// The transfer shares ownership of the connection, so the load goes on even if the caller drops
// the result. A null delegate is replaced by a plain `UrlConnectionDelegate`, which lets the
// loader call it without a check.
std::shared_ptr<UrlConnection> UrlConnection::start(const UrlRequest& request,
                                                    std::shared_ptr<UrlConnectionDelegate> delegate,
                                                    UrlLoader& loader) {
  if (!delegate) delegate = std::make_shared<UrlConnectionDelegate>();
  auto connection = std::make_shared<UrlConnection>(request, std::move(delegate));
  loader.add(connection);
  return connection;
}

namespace {
// Keeps the response and at most `limit` body bytes; more fails the load.
struct CollectingDelegate : UrlConnectionDelegate {
  explicit CollectingDelegate(size_t limit) : limit(limit) {}
  size_t limit;
  UrlResponse response;
  std::vector<uint8_t> data;
  std::optional<UrlError> error;
  bool done = false;
  // Sets `done` and `error` itself, because a cancelled connection gets no further calls and the
  // waiting loop would otherwise not end.
  void refuseBody(UrlConnection& connection) {
    error = urlErrorWithCode(UrlError::DataLengthExceedsMaximum);
    done = true;
    connection.cancel();
  }
  void didReceiveResponse(UrlConnection& connection, const UrlResponse& r) override {
    response = r;
    if (r.expectedContentLength > 0 && static_cast<uint64_t>(r.expectedContentLength) > limit) refuseBody(connection);
  }
  void didReceiveData(UrlConnection& connection, const uint8_t* bytes, size_t length) override {
    // `data` does not grow past `limit`, so the subtraction cannot wrap. With a limit of 100 and
    // 80 bytes held, 20 more are taken and 21 are refused. This also covers bodies whose length
    // was not declared.
    if (length > limit - data.size()) {
      refuseBody(connection);
      return;
    }
    data.insert(data.end(), bytes, bytes + length);
  }
  void didFailWithError(UrlConnection&, const UrlError& e) override {
    error = e;
    done = true;
  }
  void didFinishLoading(UrlConnection&) override { done = true; }
};
}  // namespace

// Blocks on a private loop, so sources of the main loop do not run meanwhile. `loader` is declared
// after `loop` and is thus destroyed first, as its destructor still calls the loop.
bool UrlConnection::sendSynchronousRequest(const UrlRequest& request, UrlResponse& response,
                                           std::vector<uint8_t>& data, UrlError& error) {
  RunLoop loop;
  UrlLoader loader(loop);
  auto collector = std::make_shared<CollectingDelegate>(request.synchronousBodyLimit);
  start(request, collector, loader);
  loop.runUntil([&] { return collector->done; }, 1e9);
  // Response and data are handed over on failure as well, so the caller may see a partial body;
  // `error` is written only when the result is false.
  response = collector->response;
  data = std::move(collector->data);
  if (collector->error) error = *collector->error;
  return !collector->error;
}

}  // namespace hostos
