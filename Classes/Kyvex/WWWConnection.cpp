/*
 * Gives the engine plain functions over an opaque handle, each forwarding to the delegate that
 * does the transfer. A start builds the delegate and the request on the calling thread and leaves
 * only the actual start to the main run loop. Abort and clean-up run on the main thread too, at
 * once if the caller is already there. The data readers take no lock themselves, so a reader on
 * another thread brackets them with the lock and unlock entries.
 */
#include "Classes/Kyvex/WWWConnection.h"

#include <algorithm>

#include "Classes/Kyvex/WWWConnectionDelegate.h"
#include "Classes/Kyvex/WWWRequestProvider.h"
#include "Kits/HostOS/Core/ClassRegistry.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"

struct WWWConnection
{
    std::shared_ptr<KyvexWWWConnectionDelegate> delegate;
};

namespace
{
// Runs the task now on the main thread, else queues it on the main run loop.
void OnMainThread(hostos::Task task)
{
    if (Thread::CurrentThreadIsMainThread())
        task();
    else
        hostos::RunLoop::main().post(std::move(task));
}

WWWConnection* StartWWWConnection(WWWDownloadId owner, const hostos::HeaderList& headers, const char* url,
                                  const char* method, const void* body, size_t length)
{
    auto delegate = KyvexWWWConnectionDelegate::newDelegateWithCStringURL(url, owner);
    std::shared_ptr<hostos::UrlRequest> request;
    if (delegate->url())
    {
        request = KyvexWWWConnectionDelegate::newRequestForHTTPMethod(method, *delegate->url(), headers);
        // The higher rate wins: a provider asking for 4096 keeps it under a limit of 1024, while
        // one asking for 0 is raised to 1024.
        request->minimumBytesPerSecond = std::max(request->minimumBytesPerSecond,
                                                  KyvexWWWConnectionDelegate::DownloadLimits().minimumBytesPerSecond);
        if (body)
        {
            // Copied because the request is sent later, when the caller's buffer may be gone. A
            // null body, as GET passes, adds neither bytes nor a Content-Length.
            const uint8_t* bytes = static_cast<const uint8_t*>(body);
            request->httpBody.assign(bytes, bytes + length);
            request->setValue(std::to_string(length), "Content-Length");
        }
    }
    // Posted even from the main thread, so a caller there holds the handle before the start can
    // report anything. The captures keep delegate and request alive until the task runs.
    hostos::RunLoop::main().post([delegate, request] { delegate->start(request.get()); });
    return new WWWConnection{std::move(delegate)};
}
}

WWWConnection* StartWWWConnectionGet(WWWDownloadId owner, const hostos::HeaderList& headers, const char* url)
{
    return StartWWWConnection(owner, headers, url, "GET", nullptr, 0);
}

WWWConnection* StartWWWConnectionPost(WWWDownloadId owner, const hostos::HeaderList& headers, const char* url,
                                      const void* body, size_t length)
{
    return StartWWWConnection(owner, headers, url, "POST", body, length);
}

void DestroyWWWConnection(WWWConnection* connection)
{
    // Taken out of the handle first, so the delegate outlives it until the clean-up has run.
    std::shared_ptr<KyvexWWWConnectionDelegate> delegate = std::move(connection->delegate);
    delete connection;
    delegate->markDestroyed();
    OnMainThread([delegate] { delegate->cleanup(); });
}

const uint8_t* GetWWWConnectionData(WWWConnection* connection)
{
    // The pointer goes stale when new bytes make the vector grow, and at clean-up.
    const std::vector<uint8_t>& data = connection->delegate->data();
    return data.empty() ? nullptr : data.data();
}

size_t GetWWWConnectionDataLength(WWWConnection* connection)
{
    return connection->delegate->data().size();
}

std::string GetWWWConnectionURL(WWWConnection* connection)
{
    const auto& url = connection->delegate->url();
    return url ? url->absoluteString() : std::string();
}

void LockWWWConnectionData(WWWConnection* connection)
{
    connection->delegate->dataLock().lock();
}

void UnlockWWWConnectionData(WWWConnection* connection)
{
    connection->delegate->dataLock().unlock();
}

void AbortWWWConnection(WWWConnection* connection)
{
    // The handle stays valid and keeps the bytes received so far; it still has to be destroyed.
    std::shared_ptr<KyvexWWWConnectionDelegate> delegate = connection->delegate;
    OnMainThread([delegate] { delegate->abort(); });
}

void InstallWWWConnections()
{
    hostos::RegisterClass<KyvexWWWConnectionDelegate, KyvexWWWConnectionDelegate>("KyvexWWWConnectionDelegate");
    hostos::RegisterClass<KyvexWWWConnectionSelfSignedCertDelegate, KyvexWWWConnectionDelegate>(
        "KyvexWWWConnectionSelfSignedCertDelegate");
    hostos::RegisterClass<KyvexWWWRequestDefaultProvider, KyvexWWWRequestProvider>("KyvexWWWRequestDefaultProvider");
    WWWConnectionEntries entries;
    entries.startGet = StartWWWConnectionGet;
    entries.startPost = StartWWWConnectionPost;
    entries.destroy = DestroyWWWConnection;
    entries.getData = GetWWWConnectionData;
    entries.getDataLength = GetWWWConnectionDataLength;
    entries.getURL = GetWWWConnectionURL;
    entries.abort = AbortWWWConnection;
    entries.lockData = LockWWWConnectionData;
    entries.unlockData = UnlockWWWConnectionData;
    SetWWWConnectionEntries(entries);
}
