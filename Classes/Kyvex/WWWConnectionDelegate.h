#pragma once
// KyvexWWWConnectionDelegate: the host side of one engine download. It
// drives the device's URL connection, collects the received bytes (up to
// WWWDownloadLimits::maxHeldBytes; a longer body fails the download), turns
// the response into a status and a header text, answers authentication
// challenges, and reports each event to the engine's download (iPhoneWWW)
// by its download id, which it never interprets.
//
// The class is found by name: WWWConnectionDelegateClassName names it or an
// application's subclass registered in hostos::ClassRegistry of this class.
// KyvexWWWConnectionSelfSignedCertDelegate trusts servers whose certificate
// chain verifies against anchors the application supplies; TLS verification
// itself is never turned off.
//
// Credentials from the URL's user information answer only the first
// credential challenge, only over https and only from the URL's own host and
// port; any other credential challenge is cancelled.
//
// Threading: created on any thread; everything else on the main thread (the
// thread that runs the main run loop), except `markDestroyed`.
// Ownership: shared; the running connection holds the delegate until it ends.
#include <atomic>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kits/HostOS/Network/UrlConnection.h"
#include "Runtime/PlatformEngine/Downloads/WWWConnectionEntries.h"

// The class name the next delegate is made from (default "KyvexWWWConnectionDelegate").
extern const char* WWWConnectionDelegateClassName;

// What every engine download is held to, so that an endless or trickling
// response cannot take the memory or the download forever.
struct WWWDownloadLimits
{
    // Body bytes one download holds (64 MiB, the synchronous loader's limit):
    // a response announcing more, or bringing more, fails the download with
    // that loader's text, "resource exceeds maximum size", and drops what it
    // had received.
    uint64_t maxHeldBytes = uint64_t(64) << 20;
    // The slowest transfer accepted (bytes per second, 1 KiB/s): a download
    // slower than this over its request's time-out (60 s unless the request
    // provider sets another) fails with "The request timed out.".
    int64_t minimumBytesPerSecond = 1024;
};

class KyvexWWWConnectionDelegate : public hostos::UrlConnectionDelegate,
                                   public std::enable_shared_from_this<KyvexWWWConnectionDelegate>
{
public:
    // A new delegate of the class named by WWWConnectionDelegateClassName;
    // a name that is no subclass of this one fails an assertion.
    static std::shared_ptr<KyvexWWWConnectionDelegate> newDelegateWithURL(std::optional<hostos::Url> url,
                                                                          WWWDownloadId udata);
    // `url` as UTF-8 text; a text the URL parser refuses leaves the delegate without a URL.
    static std::shared_ptr<KyvexWWWConnectionDelegate> newDelegateWithCStringURL(const char* url,
                                                                                 WWWDownloadId udata);
    // A request from the provider named by WWWRequestProviderClassName.
    static std::unique_ptr<hostos::UrlRequest> newRequestForHTTPMethod(const std::string& method,
                                                                       const hostos::Url& url,
                                                                       const hostos::HeaderList& headers);

    void initWithURL(std::optional<hostos::Url> url, WWWDownloadId udata);
    // Keeps user and password and answers the URL without user information.
    hostos::Url extractUserPassFromUrl(const hostos::Url& url);
    // Cancels a running connection without reports and drops the bytes.
    void cleanup();
    void finishProcessing();
    // Cancels a running connection and reports a failure and the finish; a
    // connection not started yet never starts.
    void abort();
    // Starts the connection with the request (null: the URL was refused,
    // which is reported as a failure), unless the delegate was destroyed or
    // aborted first.
    void start(const hostos::UrlRequest* request);
    // Any thread: the engine dropped the download; the start never happens.
    void markDestroyed() { m_Destroyed.store(true); }

    // The limits of downloads (any thread); a change applies to downloads started after it.
    static void SetDownloadLimits(const WWWDownloadLimits& limits);
    static WWWDownloadLimits DownloadLimits();

    // A subclass answers a challenge here and returns true; the base answers none.
    virtual bool handleAuthenticationChallenge(hostos::UrlConnection& connection,
                                               hostos::AuthenticationChallenge& challenge);

    void didReceiveResponse(hostos::UrlConnection& connection, const hostos::UrlResponse& response) override;
    void didReceiveData(hostos::UrlConnection& connection, const uint8_t* bytes, size_t length) override;
    void didFailWithError(hostos::UrlConnection& connection, const hostos::UrlError& error) override;
    void didFinishLoading(hostos::UrlConnection& connection) override;
    void didSendBodyData(hostos::UrlConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                         int64_t totalBytesExpectedToWrite) override;
    void willSendRequestForAuthenticationChallenge(hostos::UrlConnection& connection,
                                                   hostos::AuthenticationChallenge& challenge) override;

    const std::optional<hostos::Url>& url() const { return m_Url; }
    const std::string& user() const { return m_User; }
    const std::string& password() const { return m_Password; }
    const std::shared_ptr<hostos::UrlConnection>& connection() const { return m_Connection; }
    // The received bytes: appended on the main thread under dataLock(), which
    // readers on other threads (the sound kit's, for a clip streaming from
    // the download) hold while they read.
    const std::vector<uint8_t>& data() const { return m_Data; }
    std::recursive_mutex& dataLock() { return m_DataLock; }
    WWWDownloadId udata() const { return m_Udata; }

    // The most bytes reserved ahead from an announced length; more grows as it arrives.
    static constexpr uint64_t kMaxReservedBytes = 8u << 20;

private:
    // Cancels the connection, logs why and reports the failure and the finish.
    void refuseBody(hostos::UrlConnection& connection);

    WWWDownloadId m_Udata = 0;
    std::shared_ptr<hostos::UrlConnection> m_Connection;
    std::optional<hostos::Url> m_Url;  // without user information
    std::string m_User, m_Password;
    std::string m_ResponseHeader;
    bool m_HasResponseHeader = false;
    int m_Status = 0;
    uint64_t m_EstimatedLength = 0;  // bytes; 0 when the response gives none
    uint64_t m_MaxHeldBytes = WWWDownloadLimits().maxHeldBytes;  // taken when the delegate is made
    int m_RetryCount = 0;            // credential challenges seen
    std::vector<uint8_t> m_Data;
    std::recursive_mutex m_DataLock;
    bool m_Ended = false;            // finished, failed, aborted or cleaned up
    std::atomic<bool> m_Destroyed{false};
};

// Trusts a server whose chain verifies against the anchors set here (PEM,
// one or more certificates); with none set it answers nothing itself.
class KyvexWWWConnectionSelfSignedCertDelegate : public KyvexWWWConnectionDelegate
{
public:
    static void SetAnchorCertificates(const std::string& pem);
    bool handleAuthenticationChallenge(hostos::UrlConnection& connection,
                                       hostos::AuthenticationChallenge& challenge) override;
};
