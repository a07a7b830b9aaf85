// Instance IDs, file-ID tables and path-level lookups of the persistent manager.
#include "Runtime/Loading/PersistentManager.h"

#include "Runtime/Loading/FileIDTable.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

SerializedFile* PersistentManager::FindAvailableFile(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier)
{
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return nullptr;
    return GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
}

SInt32 PersistentManager::GetInstanceIDFromPath(const std::string& path, SInt64 localID)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    SInt32 index = InsertPathName(path, true);
    return m_Remapper->SerializedObjectIdentifierToInstanceID({index, localID});
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(SInt32 instanceID, LocalSerializedObjectIdentifier& out)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    return m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, out);
}

SInt32 PersistentManager::GetClassIDFromPathAndLocalID(const std::string& path, SInt64 localID)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    SerializedFile* file = GetSerializedFileIfObjectAvailable(InsertPathName(path, true), localID);
    return file ? file->GetClassIDOf(localID) : -1;
}

void PersistentManager::InstanceIDToFileLocalID(SInt32 instanceID, SInt32& fileID, SInt64& pathID)
{
    fileID = 0;
    pathID = 0;
    const SInt32 writeFile = m_ActiveWriteFile;
    LocalSerializedObjectIdentifier identifier;
    if (instanceID == 0 || writeFile < 0 || size_t(writeFile) >= m_Streams.size() ||
        !m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
        return;
    FileIDTables& tables = m_FileIDTables[writeFile];
    SInt32 localFileID;
    if (const SInt32* found = FindFileIDTableEntry(tables.globalToLocal, identifier.serializedFileIndex))
        localFileID = *found;
    else
    {
        SerializedFile* file = m_Streams[writeFile].file;
        if (!file)
            return;
        file->AddExternalReference(PathIndexToFileIdentifier(identifier.serializedFileIndex));
        localFileID = SInt32(file->GetExternalReferences().size());
        SetFileIDTableEntry(tables.globalToLocal, identifier.serializedFileIndex, localFileID);
        SetFileIDTableEntry(tables.localToGlobal, localFileID, identifier.serializedFileIndex);
    }
    fileID = localFileID;
    pathID = identifier.localIdentifierInFile;
}

void PersistentManager::SeparateInstanceIDRanges()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
        if (m_Remapper->GetLastAssignedInstanceID() <= 9999)
            m_Remapper->SetLastAssignedInstanceID(10000);
    }
    ReserveInstanceIDRange();
}

void PersistentManager::MakeObjectUnpersistent(SInt32 instanceID, int mode)
{
    Object* loaded = FindLoadedObject(instanceID);
    if (loaded && !loaded->IsPersistent())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    LocalSerializedObjectIdentifier identifier;
    if (mode == 1 && m_Remapper->InstanceIDToSerializedObjectIdentifier(instanceID, identifier))
    {
        StreamRecord& stream = m_Streams[identifier.serializedFileIndex];
        if (stream.file)
        {
            if (!stream.destroyed)
                stream.destroyed = std::make_unique<std::vector<SInt64>>();
            stream.destroyed->push_back(identifier.localIdentifierInFile);
        }
    }
    m_Remapper->RemoveInstanceID(instanceID);
    if (loaded)
        loaded->SetPersistentFlag(false);
}

bool PersistentManager::IsObjectAvailable(SInt32 instanceID)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    LocalSerializedObjectIdentifier identifier;
    SerializedFile* file = FindAvailableFile(instanceID, identifier);
    if (!file)
        return false;
    const ClassInfo* info = FindClassInfo(file->GetClassIDOf(identifier.localIdentifierInFile));
    return info && !info->isAbstract;
}

SInt32 PersistentManager::GetSerializedClassID(SInt32 instanceID)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    LocalSerializedObjectIdentifier identifier;
    SerializedFile* file = FindAvailableFile(instanceID, identifier);
    return file ? file->GetClassIDOf(identifier.localIdentifierInFile) : -1;
}

void PersistentManager::GetLoadedInstanceIDsAtPath(const std::string& path, std::set<SInt32>& outSet)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    SInt32 index = InsertPathName(path, false);
    if (index != -1)
        m_Remapper->CollectLoadedInstanceIDs(index, outSet);
}

bool PersistentManager::RemoveObjectsFromPath(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    SInt32 index = InsertPathName(path, false);
    if (index == -1)
        return false;
    std::vector<SInt32> removed;
    m_Remapper->RemoveFile(index, removed);
    return true;
}
