#pragma once
// ICloudServiceHandler: what a cloud service offers the engine and the
// scripts (CloudServiceHandler.h implements it): its start-up under a
// project, the event handler (the queue), the event dispatcher (uploads),
// events, downloads into its folder and the saving and restoring of small
// files there. ICloudServiceListener is an optional native observer of
// downloads and restores.
//
// Threading: main thread, except where CloudServiceHandler.h says otherwise.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/CloudWebServices/Dispatch/ServiceConfig.h"
#include "Runtime/CloudWebServices/Rest/RestClient.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

namespace KyvexEngine::CloudWebService
{
class CloudServiceEvent;
}

class ICloudServiceListener
{
public:
    virtual void OnFileDownloaded(const std::string& fileName, const std::string& etag, bool changed,
                                  int32_t responseCode) = 0;
    // Called on the service's worker.
    virtual void OnFileRestored(const std::string& fileName, const std::string& content, bool restored) = 0;
    virtual ~ICloudServiceListener() = default;
};

class ICloudServiceHandler
{
public:
    using ServiceConfig = KyvexEngine::CloudWebService::ServiceConfig;
    using HeaderMap = KyvexEngine::CloudWebService::WWWRestHeaderMap;
    using CloudServiceEvent = KyvexEngine::CloudWebService::CloudServiceEvent;

    virtual void SetServiceType(int32_t type) = 0;
    virtual void SetListener(ICloudServiceListener* listener) = 0;
    virtual bool Initialize(const std::string& projectId) = 0;
    virtual bool Shutdown() = 0;
    virtual bool StartEventHandler(const std::string& sessionHeader, int32_t maxEventsPerBlock,
                                   int32_t flushIntervalSeconds) = 0;
    virtual bool PauseEventHandler(bool flush) = 0;
    virtual bool StopEventHandler() = 0;
    virtual bool StartEventDispatcher(const ServiceConfig& config, const HeaderMap& headers) = 0;
    // The managed configuration and a string array of header name/value pairs.
    virtual bool StartEventDispatcher(ScriptingObjectPtr config, ScriptingArrayPtr headers) = 0;
    virtual bool PauseEventDispatcher() = 0;
    virtual bool StopEventDispatcher() = 0;
    virtual void ResetNetworkRetryIndex() = 0;
    virtual bool QueueEvent(CloudServiceEvent* event) = 0;
    // Headers as a managed string array of name/value pairs; the method of
    // the callback object is called when the download ended.
    virtual bool SaveFileFromServer(const std::string& fileName, const std::string& url, ScriptingArrayPtr headers,
                                    ScriptingObjectPtr callbackObject, const std::string& callbackMethod) = 0;
    virtual bool SaveFileFromServer(const std::string& fileName, const std::string& url, const HeaderMap& headers) = 0;
    virtual bool SaveFile(const std::string& fileName, const std::string& data) = 0;
    virtual bool SaveFile(const std::string& fileName, const void* data, size_t length) = 0;
    virtual bool RestoreFile(const std::string& fileName, std::string& content) = 0;
    virtual bool RestoreFileAsync(const std::string& fileName) = 0;
    virtual ~ICloudServiceHandler() = default;
};
