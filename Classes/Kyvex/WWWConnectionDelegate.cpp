/*
 * Carries one download from start to end and reports its steps to the engine under its id. The
 * start hands the delegate to a URL connection, whose callbacks then deliver the response, the
 * body in pieces, and the end or an error. An error, an oversized body and an abort each report
 * the failure first and then share the normal finish, while clean-up ends silently. The ended flag
 * keeps late starts, data and aborts from acting. The byte buffer has its own lock for readers on
 * other threads; limits and anchors are process-wide, behind mutexes.
 */
#include "Classes/Kyvex/WWWConnectionDelegate.h"

#include <algorithm>
#include <mutex>

#include "Classes/Kyvex/WWWRequestProvider.h"
#include "Kits/HostOS/Core/ClassRegistry.h"
#include "Kits/HostOS/Core/SystemLog.h"
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"

const char* WWWConnectionDelegateClassName = "KyvexWWWConnectionDelegate";

namespace
{
constexpr const char* kAbortedText = "The download was aborted.";
constexpr const char* kBadURLText = "bad URL";
constexpr const char* kTooLargeText = "resource exceeds maximum size";
constexpr size_t kFirstBufferBytes = 1024;

// An explicit port wins; otherwise https gives 443 and every other scheme 80, so a URL without a
// port can be compared with a challenge's port.
int DefaultPort(const hostos::Url& url)
{
    return url.port().value_or(url.scheme() == "https" ? 443 : 80);
}

std::mutex g_AnchorsMutex;
std::string g_Anchors;  // PEM; empty: none supplied

std::mutex g_LimitsMutex;
WWWDownloadLimits g_Limits;
}

void KyvexWWWConnectionDelegate::SetDownloadLimits(const WWWDownloadLimits& limits)
{
    std::lock_guard lock(g_LimitsMutex);
    g_Limits = limits;
}

WWWDownloadLimits KyvexWWWConnectionDelegate::DownloadLimits()
{
    std::lock_guard lock(g_LimitsMutex);
    return g_Limits;
}

std::shared_ptr<KyvexWWWConnectionDelegate> KyvexWWWConnectionDelegate::newDelegateWithURL(
    std::optional<hostos::Url> url, WWWDownloadId udata)
{
    auto delegate = hostos::ClassRegistry<KyvexWWWConnectionDelegate>::instance().create(WWWConnectionDelegateClassName);
    if (!delegate)
        hostos::assertionFailure("You MUST subclass KyvexWWWConnectionDelegate");
    delegate->initWithURL(std::move(url), udata);
    return delegate;
}

std::shared_ptr<KyvexWWWConnectionDelegate> KyvexWWWConnectionDelegate::newDelegateWithCStringURL(
    const char* url, WWWDownloadId udata)
{
    return newDelegateWithURL(hostos::Url::parse(url ? url : ""), udata);
}

std::unique_ptr<hostos::UrlRequest> KyvexWWWConnectionDelegate::newRequestForHTTPMethod(
    const std::string& method, const hostos::Url& url, const hostos::HeaderList& headers)
{
    auto provider = hostos::ClassRegistry<KyvexWWWRequestProvider>::instance().create(WWWRequestProviderClassName);
    if (!provider)
        hostos::assertionFailure("You MUST implement KyvexWWWRequestProvider protocol");
    return provider->allocRequestForHTTPMethod(method, url, headers);
}

void KyvexWWWConnectionDelegate::initWithURL(std::optional<hostos::Url> url, WWWDownloadId udata)
{
    m_RetryCount = 0;
    // Copied once, so changing the limits does not alter a download already made.
    m_MaxHeldBytes = DownloadLimits().maxHeldBytes;
    // User information is split off here, so the stored URL, which is logged and handed to the
    // engine, does not carry it.
    m_Url = url && url->hasUser() ? extractUserPassFromUrl(*url) : std::move(url);
    m_Udata = udata;
    if (m_Url && m_Url->scheme() == "http")
        hostos::systemLog("You are using download over http. Currently kyvex adds NSAllowsArbitraryLoads to Info.plist "
                          "to simplify transition, but it will be removed soon. Please consider updating to https.");
}

hostos::Url KyvexWWWConnectionDelegate::extractUserPassFromUrl(const hostos::Url& url)
{
    m_User = url.user();
    m_Password = url.password();
    return url.withoutUserInfo();
}

void KyvexWWWConnectionDelegate::start(const hostos::UrlRequest* request)
{
    // Either may have happened while the start task was queued: a destroy on another thread, or an
    // abort that has already reported its failure.
    if (m_Destroyed.load() || m_Ended)
        return;
    if (!request)
    {
        iPhoneWWW::OnFailed(m_Udata, kBadURLText);
        finishProcessing();
        return;
    }
    // Connection and delegate now hold each other; dropping m_Connection at the end breaks the
    // cycle.
    m_Connection = hostos::UrlConnection::start(*request, shared_from_this());
}

void KyvexWWWConnectionDelegate::cleanup()
{
    if (m_Connection)
        m_Connection->cancel();
    m_Connection.reset();
    {
        std::lock_guard<std::recursive_mutex> lock(m_DataLock);
        // Assigning a new vector gives the memory back, which clear() would not do.
        m_Data = std::vector<uint8_t>();
    }
    m_Ended = true;
}

void KyvexWWWConnectionDelegate::finishProcessing()
{
    m_Connection.reset();
    // Set before the report, so an abort made from within it does nothing.
    m_Ended = true;
    iPhoneWWW::OnFinished(m_Udata);
}

void KyvexWWWConnectionDelegate::abort()
{
    if (m_Ended)
        return;
    if (m_Connection)
        m_Connection->cancel();
    // Also reached when no connection exists yet: the failure and finish are reported now, and the
    // ended flag stops the queued start.
    iPhoneWWW::OnFailed(m_Udata, kAbortedText);
    finishProcessing();
}

void KyvexWWWConnectionDelegate::didReceiveResponse(hostos::UrlConnection& connection,
                                                    const hostos::UrlResponse& response)
{
    m_Status = 200;
    if (response.isHTTP)
    {
        m_Status = response.statusCode;
        const std::string reason = hostos::UrlResponse::localizedStringForStatusCode(m_Status);
        m_ResponseHeader.clear();
        m_ResponseHeader.reserve(1024);
        m_ResponseHeader += hostos::formatString("Status: HTTP/1.1 %d %s\n", m_Status, reason.c_str());
        for (const hostos::HeaderField& field : response.allHeaderFields)
            m_ResponseHeader += field.name + ": " + field.value + "\n";
        m_HasResponseHeader = true;
        // An unknown length, given as zero or less, becomes 0 and so does not trip the limit check
        // below.
        m_EstimatedLength = response.expectedContentLength > 0 ? uint64_t(response.expectedContentLength) : 0;
        // The unsigned subtraction tests both ends of 200 to 299 at once: 204 gives 4, 404 gives
        // 204, and 100 wraps to a huge value, so the last two are reported as errors.
        if (unsigned(m_Status - 200) >= 100)
            iPhoneWWW::OnHTTPErrorStatus(m_Udata, m_Status, reason.c_str());
    }
    iPhoneWWW::OnResponse(m_Udata, m_Status, m_EstimatedLength, m_HasResponseHeader ? m_ResponseHeader.c_str() : nullptr);
    // Checked after the response report, so the engine has the status and headers before the
    // failure. A length equal to the limit is accepted.
    if (m_EstimatedLength > m_MaxHeldBytes)
        refuseBody(connection);
}

void KyvexWWWConnectionDelegate::refuseBody(hostos::UrlConnection& connection)
{
    connection.cancel();
    {
        // A body cut at the limit is no part of anything: the failed download
        // holds no bytes, whether the length was announced or not.
        std::lock_guard<std::recursive_mutex> lock(m_DataLock);
        m_Data = std::vector<uint8_t>();
    }
    hostos::systemLog("WWW: %s: the response is larger than the %llu bytes a download may hold; the download fails",
                      m_Url ? m_Url->absoluteString().c_str() : "",
                      static_cast<unsigned long long>(m_MaxHeldBytes));
    iPhoneWWW::OnFailed(m_Udata, kTooLargeText);
    finishProcessing();
}

void KyvexWWWConnectionDelegate::didReceiveData(hostos::UrlConnection& connection, const uint8_t* bytes, size_t length)
{
    if (m_Ended)
        return;
    // Compares with the room left, so no sum can overflow: with a limit of 100 and 90 bytes held,
    // a piece of 10 fits and one of 11 is refused whole. The size is read without the lock because
    // the bytes change only on this thread.
    if (length > m_MaxHeldBytes - std::min<uint64_t>(m_Data.size(), m_MaxHeldBytes))
    {
        refuseBody(connection);
        return;
    }
    size_t received = 0;
    {
        // Growing may move the bytes: never while another thread reads them.
        std::lock_guard<std::recursive_mutex> lock(m_DataLock);
        // Only the first piece reserves. An announced 3 MiB reserves 3 MiB, 50 MiB only 8 MiB, and
        // no length 1024 bytes, so an announcement alone cannot claim more than the cap.
        if (m_Data.capacity() == 0)
            m_Data.reserve(m_EstimatedLength > 0 ? size_t(std::min(m_EstimatedLength, kMaxReservedBytes))
                                                 : kFirstBufferBytes);
        m_Data.insert(m_Data.end(), bytes, bytes + length);
        // Noted under the lock, so the report can run after its release without holding up
        // readers.
        received = m_Data.size();
    }
    iPhoneWWW::OnReceivedData(m_Udata, received, m_EstimatedLength);
}

void KyvexWWWConnectionDelegate::didFailWithError(hostos::UrlConnection&, const hostos::UrlError& error)
{
    iPhoneWWW::OnFailed(m_Udata, error.localizedDescription.c_str());
    finishProcessing();
}

void KyvexWWWConnectionDelegate::didFinishLoading(hostos::UrlConnection&)
{
    finishProcessing();
}

void KyvexWWWConnectionDelegate::didSendBodyData(hostos::UrlConnection&, int64_t, int64_t totalBytesWritten,
                                                 int64_t totalBytesExpectedToWrite)
{
    // Negative totals become 0; cast directly, -1 would read as an enormous count.
    iPhoneWWW::OnSentBodyData(m_Udata, uint64_t(std::max<int64_t>(totalBytesWritten, 0)),
                              uint64_t(std::max<int64_t>(totalBytesExpectedToWrite, 0)));
}

bool KyvexWWWConnectionDelegate::handleAuthenticationChallenge(hostos::UrlConnection&,
                                                               hostos::AuthenticationChallenge&)
{
    return false;
}

void KyvexWWWConnectionDelegate::willSendRequestForAuthenticationChallenge(hostos::UrlConnection& connection,
                                                                           hostos::AuthenticationChallenge& challenge)
{
    if (handleAuthenticationChallenge(connection, challenge))
        return;
    const hostos::ProtectionSpace& space = challenge.protectionSpace();
    if (space.authenticationMethod == hostos::kAuthenticationMethodServerTrust)
    {
        // Server trust is left to the device's own verification and does not use up the one
        // credential attempt.
        challenge.performDefaultHandling();
        return;
    }
    // Counted even when nothing is sent. Repeating a credential that was not accepted could go on
    // without end, so later challenges are cancelled.
    const bool first = m_RetryCount++ == 0;
    const bool haveCredential = !m_User.empty() && !m_Password.empty();
    // Credentials travel only encrypted, and only to the server the URL names.
    const bool secure = space.protocol == "https" && m_Url && m_Url->scheme() == "https";
    // The port is compared after defaulting, so an https URL without one matches a challenge from
    // port 443 but not from 8443.
    const bool ownServer = m_Url && space.host == m_Url->host() && space.port == DefaultPort(*m_Url);
    if (first && haveCredential && secure && ownServer)
    {
        challenge.useCredential(
            hostos::UrlCredential::withUser(m_User, m_Password, hostos::UrlCredential::Persistence::None));
        return;
    }
    if (first && haveCredential)
        hostos::systemLog("WWW: the credential challenge of %s://%s:%d was cancelled: the URL's credentials go only "
                          "to its own server and only over https",
                          space.protocol.c_str(), space.host.c_str(), space.port);
    challenge.cancel();
}

void KyvexWWWConnectionSelfSignedCertDelegate::SetAnchorCertificates(const std::string& pem)
{
    std::lock_guard lock(g_AnchorsMutex);
    g_Anchors = pem;
}

bool KyvexWWWConnectionSelfSignedCertDelegate::handleAuthenticationChallenge(hostos::UrlConnection& connection,
                                                                             hostos::AuthenticationChallenge& challenge)
{
    hostos::ServerTrust* trust = challenge.serverTrust();
    if (challenge.protectionSpace().authenticationMethod != hostos::kAuthenticationMethodServerTrust || !trust)
        return KyvexWWWConnectionDelegate::handleAuthenticationChallenge(connection, challenge);
    std::string anchors;
    {
        std::lock_guard lock(g_AnchorsMutex);
        anchors = g_Anchors;
    }
    // The order matters: evaluation must see the anchors already set. If a step fails, the base
    // answers false and the caller goes on to default handling.
    if (anchors.empty() || !trust->setAnchorCertificates(anchors) || !trust->evaluate())
        return KyvexWWWConnectionDelegate::handleAuthenticationChallenge(connection, challenge);
    challenge.useCredential(hostos::UrlCredential::forTrust(trust));
    return true;
}
