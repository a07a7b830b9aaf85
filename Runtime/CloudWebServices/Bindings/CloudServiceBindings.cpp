/*
 * Forwards the calls of managed CloudService objects to the native handler whose address each
 * object keeps in its handle field. InternalCreate gets a handler from the manager, takes a
 * reference and stores it; the other bindings read it back through HandlerOf, and InternalDestroy
 * clears the field and gives the reference up. Texts are converted to UTF-8 on the way, and
 * yes-or-no answers cross as one byte.
 */
#include "Runtime/CloudWebServices/Bindings/CloudServiceBindings.h"

#include "Runtime/CloudWebServices/Service/CloudWebServicesManager.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"

using KyvexEngine::CloudWebService::CloudServiceEvent;

namespace
{
// Must match the field's name in the managed class: if the lookup fails, InternalCreate logs an
// error and stores nothing.
constexpr const char* kHandleField = "m_Ptr";
constexpr const char* kDestroyedMessage = "CloudServiceHandler has already been destroyed";

// The object's handle field, or null (a null object, or a class without it).
CloudServiceHandler** HandleField(ScriptingObjectPtr service)
{
    if (service == nullptr)
        return nullptr;
    ScriptingFieldPtr field = ScriptingClassGetFieldFromName(ScriptingObjectGetClass(service), kHandleField);
    if (field == nullptr)
        return nullptr;
    // The offset counts from the start of the object: an object at 0x1000 with offset 16 has its
    // field at 0x1010. The result points into the managed object, so it is used at once and not
    // kept.
    return reinterpret_cast<CloudServiceHandler**>(reinterpret_cast<char*>(service) + ScriptingFieldGetOffset(field));
}

// A null object, a class without the field and a cleared field all end in the same exception. The
// reference is only valid because the raise does not return.
CloudServiceHandler& HandlerOf(ScriptingObjectPtr service)
{
    CloudServiceHandler* handler = GetCloudServiceHandler(service);
    if (handler == nullptr)
        ScriptingRaiseNullException("%s", kDestroyedMessage);
    return *handler;
}

// Refuses null only; an empty text is not treated as missing.
void CheckText(const ICallString& text, const char* message)
{
    if (text.IsNull())
        ScriptingRaiseNullException("%s", message);
}

void CloudService_InternalCreate(ScriptingObjectPtr self, int type)
{
    CloudWebServicesManager* manager = GetCloudWebServicesManagerPtr();
    CloudServiceHandler* handler = manager ? manager->GetOrCreateHandler(type) : nullptr;
    CloudServiceHandler** field = HandleField(self);
    // On failure the field is left as it was, so on a new object later calls raise the destroyed
    // message.
    if (handler == nullptr || field == nullptr)
    {
        ErrorString("Unable to initialize CloudServiceHandler");
        return;
    }
    // Each managed object holds its own reference, which InternalDestroy gives back.
    handler->AddRef();
    *field = handler;
}

void CloudService_InternalDestroy(ScriptingObjectPtr self)
{
    CloudServiceHandler** field = HandleField(self);
    if (field == nullptr || *field == nullptr)
        return;
    // The field is cleared before the release, so a second destroy returns early and any later
    // call raises instead of reaching a released handler.
    CloudServiceHandler* handler = *field;
    *field = nullptr;
    // A release may be the last: Shutdown joins the worker and edits the
    // manager's lists, which only the main thread may do.
    if (Thread::CurrentThreadIsMainThread())
        handler->Release();
    else
        QueueCloudServiceHandlerRelease(handler);
}

uint8_t CloudService_Initialize(ScriptingObjectPtr self, ICallString projectId)
{
    // The text is checked before the handler, here and in the other bindings that take texts: a
    // null text on a destroyed object raises the text's message.
    CheckText(projectId, "ProjectId is null");
    return HandlerOf(self).Initialize(projectId.ToUTF8());
}

uint8_t CloudService_StartEventHandler(ScriptingObjectPtr self, ICallString sessionInfo, int maxEventsPerBlock,
                                       int flushIntervalSeconds)
{
    CheckText(sessionInfo, "sessionInfo is null");
    return HandlerOf(self).StartEventHandler(sessionInfo.ToUTF8(), maxEventsPerBlock, flushIntervalSeconds);
}

uint8_t CloudService_PauseEventHandler(ScriptingObjectPtr self, uint8_t flush)
{
    return HandlerOf(self).PauseEventHandler(flush != 0);
}

uint8_t CloudService_StopEventHandler(ScriptingObjectPtr self)
{
    return HandlerOf(self).StopEventHandler();
}

uint8_t CloudService_InternalStartEventDispatcher(ScriptingObjectPtr self, ScriptingObjectPtr serviceConfig,
                                                  ScriptingArrayPtr headers)
{
    if (serviceConfig == nullptr)
        ScriptingRaiseNullException("serviceConfig is null");
    return HandlerOf(self).StartEventDispatcher(serviceConfig, headers);
}

uint8_t CloudService_StopEventDispatcher(ScriptingObjectPtr self)
{
    return HandlerOf(self).StopEventDispatcher();
}

void CloudService_ResetNetworkRetryIndex(ScriptingObjectPtr self)
{
    HandlerOf(self).ResetNetworkRetryIndex();
}

uint8_t CloudService_QueueEvent(ScriptingObjectPtr self, ICallString eventData, int flags)
{
    CheckText(eventData, "eventData is null");
    // The handler is looked up before the event is created, so a raise for a destroyed object
    // leaves no event behind.
    CloudServiceHandler& handler = HandlerOf(self);
    CloudServiceEvent* event = CloudServiceEvent::Create(eventData.ToUTF8(), uint32_t(flags));
    const bool queued = handler.QueueEvent(event);
    // Gives up the creator's reference whether or not the event was queued; a queue that keeps the
    // event needs a reference of its own.
    event->Release();
    return queued;
}

uint8_t CloudService_InternalSaveFileFromServer(ScriptingObjectPtr self, ICallString fileName, ICallString url,
                                                ScriptingArrayPtr headers, ScriptingObjectPtr callbackObject,
                                                ICallString callbackMethod)
{
    CheckText(fileName, "fileName is null");
    CheckText(url, "url is null");
    return HandlerOf(self).SaveFileFromServer(fileName.ToUTF8(), url.ToUTF8(), headers, callbackObject,
                                              callbackMethod.ToUTF8());
}

uint8_t CloudService_SaveFile(ScriptingObjectPtr self, ICallString fileName, ICallString data)
{
    CheckText(fileName, "fileName is null");
    CheckText(data, "data is null");
    return HandlerOf(self).SaveFile(fileName.ToUTF8(), data.ToUTF8());
}

ScriptingStringPtr CloudService_RestoreFile(ScriptingObjectPtr self, ICallString fileName)
{
    CheckText(fileName, "fileName is null");
    std::string content;
    // A failed restore returns null, while a successful one with no content returns an empty
    // string, so the script can tell them apart.
    if (!HandlerOf(self).RestoreFile(fileName.ToUTF8(), content))
        return nullptr;
    return ScriptingStringNewLength(content.data(), content.size());
}
}

CloudServiceHandler* GetCloudServiceHandler(ScriptingObjectPtr service)
{
    CloudServiceHandler** field = HandleField(service);
    return field ? *field : nullptr;
}

void RegisterCloudServiceBindings()
{
// For InternalCreate this joins the managed name ending in "CloudService::InternalCreate" to the
// function CloudService_InternalCreate, so both must carry the same member name.
#define KYVEX_CLOUD_BINDING(member) \
    ScriptingAddInternalCall("KyvexEngine.Cloud.Service.CloudService::" #member, SCRIPTING_BINDING(CloudService_##member))
    KYVEX_CLOUD_BINDING(InternalCreate);
    KYVEX_CLOUD_BINDING(InternalDestroy);
    KYVEX_CLOUD_BINDING(Initialize);
    KYVEX_CLOUD_BINDING(StartEventHandler);
    KYVEX_CLOUD_BINDING(PauseEventHandler);
    KYVEX_CLOUD_BINDING(StopEventHandler);
    KYVEX_CLOUD_BINDING(InternalStartEventDispatcher);
    KYVEX_CLOUD_BINDING(StopEventDispatcher);
    KYVEX_CLOUD_BINDING(ResetNetworkRetryIndex);
    KYVEX_CLOUD_BINDING(QueueEvent);
    KYVEX_CLOUD_BINDING(InternalSaveFileFromServer);
    KYVEX_CLOUD_BINDING(SaveFile);
    KYVEX_CLOUD_BINDING(RestoreFile);
#undef KYVEX_CLOUD_BINDING
}
