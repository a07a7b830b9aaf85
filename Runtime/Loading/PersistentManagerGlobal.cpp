// The process-wide persistent manager and the hooks through which the object
// model and the transfers reach it.
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Loading/ManagerFileServices.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/ObjectServices.h"
#include "Runtime/Serialize/Transfer/PPtrFileMapping.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace
{
PersistentManager* s_Manager = nullptr;

// References read from a file are relative to the file being read; written
// ones to the file being written.
class PersistentManagerFileMapping : public PPtrFileMapping
{
public:
    void InstanceIDToFileAndPathID(SInt32 instanceID, SInt32& fileID, SInt64& pathID, UInt32) override
    {
        s_Manager->InstanceIDToFileLocalID(instanceID, fileID, pathID);
    }
    SInt32 FileAndPathIDToInstanceID(SInt32 fileID, SInt64 pathID, UInt32) override
    {
        return s_Manager->FileLocalIDToInstanceID(fileID, pathID);
    }
};
PersistentManagerFileMapping s_FileMapping;

PersistenceServices ManagerServices()
{
    PersistenceServices services;
    services.loadObject = [](int instanceID) { return s_Manager->LoadObject(instanceID); };
    services.findReadObject = [](int instanceID) { return s_Manager->GetCompletedPendingObject(instanceID); };
    services.findOrProduceObjectThreaded = [](int instanceID) { return s_Manager->FindOrProduceObjectThreaded(instanceID); };
    services.isObjectAvailable = [](int instanceID) { return s_Manager->IsObjectAvailable(instanceID); };
    services.makeObjectUnpersistent = [](int instanceID, int mode) { s_Manager->MakeObjectUnpersistent(instanceID, mode); };
    services.reloadFromDisk = [](Object& object) { return s_Manager->ReloadFromDisk(object); };
    return services;
}
}

PersistentManager* CreatePersistentManager()
{
    s_Manager = new PathNamePersistentManager();
    RegisterBasicTypeConverters();
    SetPersistenceServices(ManagerServices());
    SetGlobalPPtrFileMapping(&s_FileMapping);
    InstallManagerFileServices();
    return s_Manager;
}

PersistentManager* GetPersistentManager()
{
    return s_Manager;
}

void CleanupPersistentManager()
{
    if (!s_Manager)
        return;
    SetGlobalPPtrFileMapping(nullptr);
    SetPersistenceServices(PersistenceServices());
    delete s_Manager;
    s_Manager = nullptr;
    ClearBasicTypeConverters();
    DestroyAsyncReadManager();
}
