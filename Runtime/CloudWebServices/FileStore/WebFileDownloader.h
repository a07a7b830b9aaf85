#pragma once
// WebFileDownloader: one download of a cloud service into a file of its
// folder, with its own REST client, the entity tag it received and the
// managed method to call when it ends.
//
// After the request ended, CheckETag decides `changed`: true unless the
// answer carries an ETag equal to the "If-None-Match" the request sent (a
// 304 answer with the same tag therefore reports no change). The managed
// callback object is held by a GC handle until the downloader is
// destroyed, so a collection in between cannot take it.
//
// Threading: main thread (its client's requests are made, polled and
// released there).
// Ownership: owns its client and the GC handle.
#include <string>

#include "Runtime/CloudWebServices/FileStore/RestFileDownloader.h"
#include "Runtime/CloudWebServices/Rest/WWWRestClient.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

namespace KyvexEngine::CloudWebService
{
class WebFileDownloader final : public RestFileDownloader
{
public:
    WebFileDownloader();
    ~WebFileDownloader() override;

    // The managed object and the name of its method called with (string
    // fileName, string etag, bool changed, int responseCode); a null object
    // or an empty name: no call.
    void SetCallback(ScriptingObjectPtr object, const std::string& method);
    // Starts the request (a GET); false when none could be made.
    bool Start();
    bool HasStarted() const { return m_Started; }
    // Ends a download whose request could not be made, as a failure.
    void FailUnstarted();

    void CheckETag();
    // Calls the managed method; an exception it raises is logged.
    void InvokeDownloadCallback();

    WWWRestClient& GetClient() { return m_Client; }
    const std::string& GetETag() const { return m_ETag; }
    bool IsChanged() const { return m_Changed; }

    std::string fileName; // as the caller named it

private:
    WWWRestClient m_Client;
    std::string m_ETag;
    bool m_Changed = false;
    bool m_Started = false;
    ScriptingGCHandle m_CallbackObject = 0;
    std::string m_CallbackMethod;
};
}
