#pragma once
// The bindings of KyvexEngine.Cloud.Service.CloudService, the managed face
// of a cloud service. The managed object keeps its handler in its field
// "m_Ptr" (found by name, pointer-sized, null at first); every binding
// takes the object first. Null texts and a null configuration raise
// NullReferenceException with the argument's message ("eventData is
// null", ...) before anything changes; a call on an object without a
// handler raises "CloudServiceHandler has already been destroyed".
//
// Threading: main thread, but InternalDestroy, which the runtime's
// finalizer thread may call: there it only queues the release.
#include "Runtime/Foundation/Types/ScriptingTypes.h"

class CloudServiceHandler;

// The managed object's handler, or null.
CloudServiceHandler* GetCloudServiceHandler(ScriptingObjectPtr service);

// Registers the 13 bindings; the runtime must have started.
void RegisterCloudServiceBindings();
