#pragma once
// RestDownloader: the receiving side of one REST request. The client hands
// it the whole body of a successful answer, then reports the end (success
// or failure), which it passes on to its listener. The base discards the
// body; a file download keeps it.
//
// Threading: used on the thread that polls the client (the main thread).
// Ownership: the listener is not owned.
#include <cstddef>

namespace KyvexEngine::CloudWebService
{
class RestDownloader;

class IRestDownloaderListener
{
public:
    virtual void OnDownloadFinished(RestDownloader* downloader) = 0;
    virtual ~IRestDownloaderListener() = default;
};

class RestDownloader
{
public:
    explicit RestDownloader(IRestDownloaderListener* listener = nullptr) : m_Listener(listener) {}
    virtual ~RestDownloader() = default;

    // Takes the bytes; answers how many it accepted.
    virtual size_t OnData(const void* data, size_t length);
    virtual void SetOwner(void* owner);
    virtual void OnSuccess();
    virtual void OnFailure();
    virtual bool IsDone() const { return m_Done; }
    virtual bool HasFailed() const { return m_Failed; }
    virtual void Reset();

    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

private:
    void Finish(bool failed);

    bool m_Done = false;
    bool m_Failed = false;
    IRestDownloaderListener* m_Listener;
};
}
