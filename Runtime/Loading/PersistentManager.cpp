// The persistent manager's object loading: on demand on the main thread, in
// bulk on the preload thread, and the integration of what was read.
#include "Runtime/Loading/PersistentManager.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Loading/InstanceIDQueue.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectAwakeQueue.h"
#include "Runtime/Objects/ObjectTransfer.h"

namespace
{
ScriptSetupCallback s_ScriptSetup = nullptr;
const int kMonoScriptClassID = 115;

const char* const kRecursiveLoadError =
    "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# "
    "classes may not load objects either eg. EditorGUIUtility.TextContent should be moved to OnEnable. See "
    "stacktrace.)";

typedef std::unique_lock<std::recursive_mutex> ManagerLock;
typedef std::lock_guard<std::recursive_mutex> ScopedLock;

// Held objects published in the middle of a load go into the pending table
// in runs of this many slots per integration-lock hold, so the main thread's
// time-sliced integration is never kept out for long.
const size_t kPublishSlotsPerHold = 1024;

// The batch of the whole-file load running on this thread, and its manager.
struct ThreadBatch
{
    const PersistentManager* manager = nullptr;
    FileLoadBatch* batch = nullptr;
};
thread_local ThreadBatch t_Batch;

// Makes a batch this thread's for a scope; the one before comes back after.
class ThreadBatchScope
{
public:
    ThreadBatchScope(const PersistentManager& manager, FileLoadBatch& batch) : m_Previous(t_Batch)
    {
        t_Batch = ThreadBatch{&manager, &batch};
    }
    ~ThreadBatchScope() { t_Batch = m_Previous; }
    ThreadBatchScope(const ThreadBatchScope&) = delete;
    ThreadBatchScope& operator=(const ThreadBatchScope&) = delete;

private:
    ThreadBatch m_Previous;
};
}

// Asked by every reference resolution, hence inline and first.
inline FileLoadBatch* PersistentManager::BatchOfThisThread() const
{
    return t_Batch.manager == this ? t_Batch.batch : nullptr;
}

void SetScriptSetupCallback(ScriptSetupCallback callback)
{
    s_ScriptSetup = callback;
}

PersistentManager::PersistentManager() : m_Remapper(std::make_unique<InstanceIDRemapper>())
{
}

PersistentManager::~PersistentManager()
{
    ScopedLock lock(m_ManagerLock);
    for (StreamRecord& record : m_Streams)
    {
        if (record.file)
            record.file->Release();
        record.file = nullptr;
        record.destroyed.reset();
    }
    m_Remapper.reset();
}

size_t PersistentManager::PendingCount()
{
    PublishBatchOfThisThread();
    ScopedLock lock(m_IntegrationLock);
    return m_Pending.Size();
}

// Object creation and reading.

// Inline in its two callers: a scene's load produces every object through
// ProduceInBatch, where the call and its frame were an eighth of the
// instructions producing adds to the object's creation.
__attribute__((always_inline)) inline Object* PersistentManager::ProduceObject(SerializedFile& file, SInt32 fileIndex,
                                                                              SInt64 localID, SInt32 instanceID)
{
    int classID = 0;
    SerializedScriptType scriptType{0, 0};
    if (!file.GetObjectEntryInfo(localID, classID, scriptType))
        return nullptr;
    Object* object = Object::CreateByClassID(classID, instanceID, kMemBaseObject, kCreateObjectFromLoadingThread);
    if (!object)
    {
        ErrorString("Could not produce class with ID " + std::to_string(classID));
        return nullptr;
    }
    if (scriptType.localIdentifier != 0 && IsDerivedFrom(classID, kClassID_MonoBehaviour))
        SetUpProducedScript(*object, fileIndex, scriptType);
    return object;
}

// Out of line: few objects have a script, and its look-up needs a lock.
__attribute__((noinline)) void PersistentManager::SetUpProducedScript(Object& object, SInt32 fileIndex,
                                                                     const SerializedScriptType& scriptType)
{
    // The managed instance must exist before the behaviour's data is read.
    const SInt32 scriptID = FileLocalIDToInstanceID(fileIndex, scriptType.fileIndex, scriptType.localIdentifier);
    Object* script = nullptr;
    FileLoadBatch* batch = BatchOfThisThread();
    if (PendingObject* slot = batch ? batch->FindUnpublished(scriptID) : nullptr)
        script = slot->object;
    else
    {
        ScopedLock integration(m_IntegrationLock);
        script = FindPendingOrLoaded(scriptID);
    }
    if (script && !script->IsDerivedFromClassID(kMonoScriptClassID))
        script = nullptr;
    if (s_ScriptSetup)
        s_ScriptSetup(object, script, scriptID);
}

Object* PersistentManager::FindOrProducePendingNoLock(SerializedFile& file, SInt32 fileIndex, SInt64 localID,
                                                      SInt32 instanceID, bool requestRead)
{
    if (PendingObject* found = m_Pending.Find(instanceID))
    {
        found->readRequested = found->readRequested || requestRead;
        return found->object;
    }
    Object* object = ProduceObject(file, fileIndex, localID, instanceID);
    if (object)
        m_Pending.Insert(PendingObject{object, instanceID, requestRead, false, UInt16(object->GetCachedClassID())});
    return object;
}

Object* PersistentManager::FindOrProducePending(SerializedFile& file, SInt32 fileIndex, SInt64 localID,
                                                SInt32 instanceID, bool requestRead)
{
    ScopedLock lock(m_IntegrationLock);
    return FindOrProducePendingNoLock(file, fileIndex, localID, instanceID, requestRead);
}

Object* PersistentManager::FindPendingOrLoaded(SInt32 instanceID)
{
    // An object is never both pending and in the instance-ID map while the
    // integration lock is held (integration erases the entry first), so the
    // pending table, the likelier answer during a load, is asked first.
    if (PendingObject* found = m_Pending.Find(instanceID))
        return found->object;
    Object::LockInstanceIDMap();
    Object* loaded = FindLoadedObject(instanceID);
    Object::UnlockInstanceIDMap();
    return loaded;
}

__attribute__((always_inline)) inline void PersistentManager::ReadObjectInto(SerializedFile& file, SInt32 fileIndex,
                                                                           SInt64 localID, Object& object, bool persistent)
{
    m_ActiveReadFile = fileIndex;
    ObjectTransferTarget target(object);
    file.ReadObjectData(localID, 1, persistent, nullptr, nullptr, target);
    m_ActiveReadFile = -1;
}

void PersistentManager::CompletePendingObject(SInt32 instanceID)
{
    ScopedLock lock(m_IntegrationLock);
    PendingObject* found = m_Pending.Find(instanceID);
    if (!found)
        return;
    found->object->AwakeAfterLoadThreaded();
    // Looked up again: code run by the awake may have produced objects and
    // moved the table's entries.
    if ((found = m_Pending.Find(instanceID)))
        found->readCompleted = true;
}

Object* PersistentManager::ReadIntoPending(SerializedFile& file, SInt32 fileIndex, SInt64 localID, SInt32 instanceID,
                                           bool persistent)
{
    Object* object = FindOrProducePending(file, fileIndex, localID, instanceID, true);
    if (!object)
        return nullptr;
    ReadObjectInto(file, fileIndex, localID, *object, persistent);
    CompletePendingObject(instanceID);
    return object;
}

Object* PersistentManager::ReadPendingObject(SInt32 instanceID)
{
    ScopedLock lock(m_ManagerLock);
    {
        ScopedLock integration(m_IntegrationLock);
        PendingObject* found = m_Pending.Find(instanceID);
        if (found && found->readRequested)
            return found->object;
    }
    LocalSerializedObjectIdentifier identifier;
    SerializedFile* file = FindAvailableFile(instanceID, identifier);
    if (!file)
        return nullptr;
    return ReadIntoPending(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, true);
}

void PersistentManager::ReadRemainingPlaceholders()
{
    PublishBatchOfThisThread();
    for (;;)
    {
        std::vector<SInt32> placeholders;
        {
            ScopedLock integration(m_IntegrationLock);
            m_Pending.ForEach([&](const PendingObject& entry) {
                if (!entry.readRequested)
                    placeholders.push_back(entry.instanceID);
            });
        }
        if (placeholders.empty())
            return;
        for (SInt32 instanceID : placeholders)
            ReadPendingObject(instanceID);
    }
}

void PersistentManager::TakeAllPendingObjects(ObjectAwakeQueue& queue)
{
    ScopedLock integration(m_IntegrationLock);
    queue.Reserve(m_Pending.Size());
    ObjectAwakeQueue::BulkAdder adder(queue);
    m_Pending.ForEach([&](const PendingObject& entry) { adder.Add(*entry.object, entry.instanceID, entry.classID); });
    m_Pending.Clear();
}

void PersistentManager::LoadAndIntegrateAllPending(ManagerLock& managerLock)
{
    ReadRemainingPlaceholders();
    ObjectAwakeQueue queue(kMemTempAlloc);
    TakeAllPendingObjects(queue);
    // Registered before the manager lock is released, so that no other
    // thread finds them neither pending nor loaded and reads them again.
    queue.RegisterObjects();
    // Awakes run script code that may load synchronously (and wait for the
    // preload thread); they must not run under the manager lock.
    managerLock.unlock();
    queue.AwakeAllLoaded();
}

void PersistentManager::ClearLoadedInstanceIDs(std::vector<SInt32>& instanceIDs)
{
    {
        ScopedLock integration(m_IntegrationLock);
        std::vector<SInt32> pending;
        pending.reserve(m_Pending.Size());
        m_Pending.ForEach([&](const PendingObject& entry) { pending.push_back(entry.instanceID); });
        std::sort(pending.begin(), pending.end());
        for (SInt32& id : instanceIDs)
        {
            if (std::binary_search(pending.begin(), pending.end(), id))
                id = 0;
        }
    }
    Object::LockInstanceIDMap();
    for (SInt32& id : instanceIDs)
    {
        if (id != 0 && FindLoadedObject(id))
            id = 0;
    }
    Object::UnlockInstanceIDMap();
}

// The objects of a file that exist once however often it is loaded, and
// keep the instance ID they have (the managers of a first scene's file name
// its shaders and materials): everything but game objects, components and
// managers, which a scene load makes anew each time.
bool PersistentManager::IsSharedAsset(const SerializedFile& file, SInt64 localID)
{
    if (!file.HasObject(localID))
        return false;
    const int classID = file.GetClassIDOf(localID);
    return !IsDerivedFrom(classID, kClassID_GameObject) && !IsDerivedFrom(classID, kClassID_Component) &&
           !IsDerivedFrom(classID, kClassID_GameManager);
}

// The IDs a range load answers from the maps (shared assets' mapped IDs,
// not first + 2 x local ID) that are loaded or pending become 0, so that
// the load does not read them again. Most range loads keep no earlier IDs
// (only a first scene's file has them) and skip the pass.
void PersistentManager::ClearLoadedMappedInstanceIDs(std::vector<SInt32>& instanceIDs)
{
    if (!m_Remapper->RangeKeepsMappedIDs())
        return;
    std::vector<size_t> positions;
    std::vector<SInt32> mapped;
    for (size_t i = 0; i < instanceIDs.size(); ++i)
    {
        if (!m_Remapper->IsRangeInstanceID(instanceIDs[i]))
        {
            positions.push_back(i);
            mapped.push_back(instanceIDs[i]);
        }
    }
    if (mapped.empty())
        return;
    ClearLoadedInstanceIDs(mapped);
    for (size_t j = 0; j < positions.size(); ++j)
        instanceIDs[positions[j]] = mapped[j];
}

// Main thread.

Object* PersistentManager::LoadObject(SInt32 instanceID)
{
    // An object a background load has read alone is integrated at once. One
    // read together with others (a game object and its components) must not
    // wake before they are registered: it is integrated with everything
    // pending, through the awake queue, below.
    PublishBatchOfThisThread();
    m_IntegrationLock.lock();
    const bool readWithOthers = IsCompletedPendingAmongOthers(instanceID);
    if (!readWithOthers)
    {
        if (Object* integrated = IntegratePendingObject(instanceID))
            return integrated;
    }
    else
        m_IntegrationLock.unlock();

    ManagerLock lock(m_ManagerLock);
    if (m_ActiveReadFile != -1)
    {
        // Inside a read on this thread nothing may be woken in bulk; an
        // object that is already read is still handed over alone.
        if (readWithOthers)
        {
            m_IntegrationLock.lock();
            if (Object* integrated = IntegratePendingObject(instanceID))
                return integrated;
        }
        ErrorString(kRecursiveLoadError);
        return nullptr;
    }
    Object* object = ReadPendingObject(instanceID);
    if (object)
        LoadAndIntegrateAllPending(lock);
    return object;
}

bool PersistentManager::IsCompletedPendingAmongOthers(SInt32 instanceID)
{
    PendingObject* found = m_Pending.Find(instanceID);
    return found && found->readCompleted && m_Pending.Size() > 1;
}

Object* PersistentManager::IntegratePendingObject(SInt32 instanceID)
{
    PublishBatchOfThisThread();
    PendingObject* found = m_Pending.Find(instanceID);
    if (!found || !found->readCompleted)
    {
        m_IntegrationLock.unlock();
        return nullptr;
    }
    Object* object = found->object;
    m_Pending.Erase(*found);
    Object::RegisterInstanceID(object);
    m_IntegrationLock.unlock();
    object->AwakeAfterLoad(kDidLoadFromFile);
    return object;
}

Object* PersistentManager::GetCompletedPendingObject(SInt32 instanceID)
{
    PublishBatchOfThisThread();
    ScopedLock integration(m_IntegrationLock);
    PendingObject* found = m_Pending.Find(instanceID);
    return found && found->readCompleted ? found->object : nullptr;
}

bool PersistentManager::ReloadFromDisk(Object& object)
{
    ManagerLock lock(m_ManagerLock);
    LocalSerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(object.GetInstanceID(), identifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", object.GetInstanceID());
        return false;
    }
    SerializedFile* file = GetSerializedFileIfObjectAvailable(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    if (!file)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", object.GetInstanceID());
        return false;
    }
    ReadObjectInto(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, object, true);
    object.AwakeAfterLoadThreaded();
    ReadRemainingPlaceholders();
    ObjectAwakeQueue queue(kMemTempAlloc);
    TakeAllPendingObjects(queue);
    queue.RegisterObjects();
    lock.unlock();
    object.AwakeAfterLoad(kDidLoadFromFile);
    queue.AwakeAllLoaded();
    return true;
}

// Reference resolution during a read.

Object* PersistentManager::FindOrProduceObjectThreaded(SInt32 instanceID)
{
    // An object of this thread's batch that is not published yet is known
    // to no other thread: no lock.
    if (FileLoadBatch* batch = BatchOfThisThread())
    {
        if (PendingObject* slot = batch->FindUnpublished(instanceID))
            return FileLoadBatch::IsHeld(*slot) ? slot->object : ProduceInBatch(*batch, *slot, false);
    }
    return FindOrProduceOutsideBatch(instanceID);
}

// Out of line, so that the batch case above, which nearly every reference
// of a whole-file load takes, runs without this part's locks and frame.
__attribute__((noinline)) Object* PersistentManager::FindOrProduceOutsideBatch(SInt32 instanceID)
{
    std::unique_lock<std::recursive_mutex> integration(m_IntegrationLock);
    if (Object* known = FindPendingOrLoaded(instanceID))
        return known;
    // Producing needs the manager lock, which the reading thread holds
    // already (the try succeeds at once). Any other caller takes the locks
    // again in their one order and looks again.
    ManagerLock lock(m_ManagerLock, std::try_to_lock);
    if (!lock.owns_lock())
    {
        integration.unlock();
        lock.lock();
        integration.lock();
        if (Object* known = FindPendingOrLoaded(instanceID))
            return known;
    }
    LocalSerializedObjectIdentifier identifier;
    SerializedFile* file = FindAvailableFile(instanceID, identifier);
    if (!file)
        return nullptr;
    return FindOrProducePendingNoLock(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile,
                                      instanceID, false);
}

// Preload thread.

void PersistentManager::LoadObjectsThreaded(const SInt32* instanceIDs, int count, LoadProgress* progress)
{
    if (count <= 0)
        return;
    PublishBatchOfThisThread();
    ScopedLock lock(m_ManagerLock);
    std::vector<SInt32> ids(instanceIDs, instanceIDs + count);
    ClearLoadedInstanceIDs(ids);
    for (SInt32 instanceID : ids)
    {
        if (progress)
            progress->Step();
        LocalSerializedObjectIdentifier identifier;
        SerializedFile* file = instanceID == 0 ? nullptr : FindAvailableFile(instanceID, identifier);
        if (!file)
            continue;
        Object* object =
            ReadIntoPending(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile, instanceID, true);
        if (object && progress)
            progress->ObjectRead(object);
    }
    ReadRemainingPlaceholders();
}

int PersistentManager::LoadFileCompletelyThreaded(const std::string& path, std::vector<SInt64>& localIDs,
                                                  std::vector<SInt32>& outInstanceIDs, int count,
                                                  bool preallocateIDs, LoadProgress* progress)
{
    // A load run by code inside another load: the outer batch is handed
    // over first, this load's own batch replaces it for a while.
    PublishBatchOfThisThread();
    ScopedLock lock(m_ManagerLock);
    const SInt32 index = InsertPathName(path, true);
    if (index == -1)
        return 1;
    SerializedFile* file = GetStream(index).file;
    if (!file)
        return 1;
    if (count == -1)
    {
        localIDs.clear();
        GetCreatableFileIDs(index, localIDs);
        count = int(localIDs.size());
        if (progress)
            progress->total += float(count);
    }
    count = std::min<int>(count, int(localIDs.size()));
    outInstanceIDs.assign(count, 0);

    SInt32 first = 0;
    SInt64 highest = 0;
    if (preallocateIDs && count > 0)
    {
        // A range that cannot hold every ID (a negative or huge local ID)
        // falls back to ordinary mappings rather than wrap into other IDs.
        auto [lowest, highestAt] = std::minmax_element(localIDs.begin(), localIDs.begin() + count);
        highest = *highestAt;
        if (*lowest >= 0)
            first = m_Remapper->ReserveRange(index, highest, [file](SInt64 localID) { return IsSharedAsset(*file, localID); });
        preallocateIDs = first != 0;
    }
    for (int i = 0; i < count; ++i)
    {
        outInstanceIDs[i] = preallocateIDs ? m_Remapper->RangeInstanceID(index, localIDs[i])
                                           : m_Remapper->SerializedObjectIdentifierToInstanceID({index, localIDs[i]});
    }
    if (!preallocateIDs)
        ClearLoadedInstanceIDs(outInstanceIDs);
    else
        ClearLoadedMappedInstanceIDs(outInstanceIDs);
    if (preallocateIDs && FileLoadBatch::IsDenseEnough(highest, size_t(count)))
    {
        FileLoadBatch batch(*file, index, first, highest);
        {
            ThreadBatchScope scope(*this, batch);
            ReadFileWithBatch(batch, localIDs, outInstanceIDs, count, progress);
        }
        HandOverBatch(batch);
    }
    else
    {
        {
            // Every object of the file becomes pending: one allocation of
            // the table instead of a rehash at each growth step.
            ScopedLock integration(m_IntegrationLock);
            m_Pending.ReserveMore(size_t(count));
        }
        ReadFileLocked(*file, index, localIDs, outInstanceIDs, count, !preallocateIDs, progress);
    }
    ReadRemainingPlaceholders();
    if (preallocateIDs)
        m_Remapper->ClearRange();
    return 0;
}

void PersistentManager::ReadFileWithBatch(FileLoadBatch& batch, const std::vector<SInt64>& localIDs,
                                          const std::vector<SInt32>& instanceIDs, int count, LoadProgress* progress)
{
    // Per-object callbacks may hand an object to another thread (an
    // operation's integration queue): each object is published before them.
    const bool publishEach = progress && !progress->callbacks.empty();
    // The slots were cleared when the batch was made and have left the cache
    // since; references mostly point a few objects ahead (a game object to
    // its components), so the slots further ahead are fetched now.
    const int kSlotPrefetchDistance = 16;
    for (int i = 0; i < count; ++i)
    {
        if (i + kSlotPrefetchDistance < count)
            __builtin_prefetch(&batch.AtLocalID(localIDs[i + kSlotPrefetchDistance]), 1);
        if (progress)
            progress->Step();
        PendingObject& slot = batch.AtLocalID(localIDs[i]);
        Object* object = nullptr;
        if (instanceIDs[i] != batch.InstanceIDOf(slot))
        {
            // An asset with its mapped ID is no object of the batch; 0 when
            // it is in memory already.
            if (instanceIDs[i] != 0)
                object = ReadIntoPending(batch.GetFile(), batch.GetFileIndex(), localIDs[i], instanceIDs[i], true);
        }
        else if (slot.instanceID == FileLoadBatch::kPublished)
            object = ReadIntoPending(batch.GetFile(), batch.GetFileIndex(), localIDs[i], instanceIDs[i], false);
        else if ((object = ProduceToRead(batch, slot)))
        {
            ReadObjectInto(batch.GetFile(), batch.GetFileIndex(), localIDs[i], *object, false);
            CompleteInBatch(batch, slot);
            if (publishEach && FileLoadBatch::IsHeld(slot))
            {
                ScopedLock integration(m_IntegrationLock);
                PublishSlot(batch, slot);
            }
        }
        if (object && progress)
            progress->ObjectRead(object);
    }
}

void PersistentManager::ReadFileLocked(SerializedFile& file, SInt32 fileIndex, const std::vector<SInt64>& localIDs,
                                       const std::vector<SInt32>& instanceIDs, int count, bool persistent,
                                       LoadProgress* progress)
{
    // Each object is completed under the same integration-lock hold that
    // produces (or finds) the next one: one round trip per object instead of
    // two. Every lock and unlock waits for the stores of the objects just
    // constructed and read to reach the cache, so round trips are what the
    // manager's reading costs beyond the reader's. The lock is still released
    // while an object's data is read, so the main thread can integrate then.
    SInt32 readID = 0;  // read and not yet completed, or 0
    Object* readObject = nullptr;
    for (int i = 0; i <= count; ++i)
    {
        Object* object = nullptr;
        {
            ScopedLock integration(m_IntegrationLock);
            if (readID != 0)
                CompletePendingObject(readID);
            if (i < count && instanceIDs[i] != 0)
                object = FindOrProducePendingNoLock(file, fileIndex, localIDs[i], instanceIDs[i], true);
        }
        if (readObject && progress)
            progress->ObjectRead(readObject);
        if (i == count)
            break;
        if (progress)
            progress->Step();
        readID = object ? instanceIDs[i] : 0;
        readObject = object;
        if (object)
            ReadObjectInto(file, fileIndex, localIDs[i], *object, persistent || !m_Remapper->IsRangeInstanceID(readID));
    }
}

__attribute__((always_inline)) inline Object* PersistentManager::ProduceToRead(FileLoadBatch& batch, PendingObject& slot)
{
    // Most objects of a scene were produced already, by a reference read
    // earlier (a game object's to its components).
    if (!FileLoadBatch::IsHeld(slot))
        return ProduceInBatch(batch, slot, true);
    slot.readRequested = true;
    return slot.object;
}

Object* PersistentManager::ProduceInBatch(FileLoadBatch& batch, PendingObject& slot, bool requestRead)
{
    const SInt64 localID = batch.LocalIDOf(slot);
    // A reference may name an object the file marks destroyed (one the file
    // lacks is not produced, quietly, below).
    if (!requestRead && IsMarkedDestroyed(batch.GetFileIndex(), localID))
        return nullptr;
    Object* object = ProduceObject(batch.GetFile(), batch.GetFileIndex(), localID, batch.InstanceIDOf(slot));
    if (object)
        batch.Hold(slot, *object, requestRead, UInt16(object->GetCachedClassID()));
    return object;
}

__attribute__((always_inline)) inline void PersistentManager::CompleteInBatch(FileLoadBatch& batch, PendingObject& slot)
{
    // The slot array never grows, so the slot outlives whatever the read and
    // the awake run; but that code may have published the batch meanwhile,
    // and a published object is completed in the pending table.
    if (!FileLoadBatch::IsHeld(slot))
    {
        CompletePendingObject(batch.InstanceIDOf(slot));
        return;
    }
    slot.object->AwakeAfterLoadThreaded();
    if (FileLoadBatch::IsHeld(slot))
        slot.readCompleted = true;
    else
        MarkPendingCompleted(batch.InstanceIDOf(slot));
}

void PersistentManager::MarkPendingCompleted(SInt32 instanceID)
{
    ScopedLock integration(m_IntegrationLock);
    if (PendingObject* found = m_Pending.Find(instanceID))
        found->readCompleted = true;
}

void PersistentManager::PublishSlot(FileLoadBatch& batch, PendingObject& slot)
{
    m_Pending.Insert(batch.Publish(slot));
}

void PersistentManager::HandOverBatch(FileLoadBatch& batch)
{
    ScopedLock integration(m_IntegrationLock);
    // Objects published earlier go back into the range, where the table
    // keeps every ID of it, unless they have been integrated meanwhile.
    size_t count = 0;
    PendingObjectTable::Storage slots = batch.TakeSlots(
        [&](SInt32 instanceID, PendingObject& slot) {
            PendingObject* found = m_Pending.Find(instanceID);
            if (!found)
                return false;
            slot = *found;
            m_Pending.Erase(*found);
            return true;
        },
        count);
    m_Pending.AdoptRange(batch.GetFirstInstanceID(), std::move(slots), count);
}

void PersistentManager::PublishBatchOfThisThread()
{
    FileLoadBatch* batch = BatchOfThisThread();
    if (!batch)
        return;
    for (size_t begin = 0; begin < batch->SlotCount(); begin += kPublishSlotsPerHold)
    {
        ScopedLock integration(m_IntegrationLock);
        batch->ForEachHeld(begin, begin + kPublishSlotsPerHold,
                           [&](PendingObject& slot) { PublishSlot(*batch, slot); });
    }
}

void PersistentManager::ExtractPendingObjects(const SInt32* instanceIDs, int count, ObjectAwakeQueue& queue)
{
    PublishBatchOfThisThread();
    // The entries carry what the queue needs but whether a transform is a
    // root, so only transforms are read; after a large load they are seldom
    // still in the cache, and the one a few positions ahead is prefetched.
    const size_t kPrefetchDistance = 8;
    ScopedLock integration(m_IntegrationLock);
    queue.Reserve(count);
    ObjectAwakeQueue::BulkAdder adder(queue);
    m_Pending.ExtractListed(
        instanceIDs, size_t(count), kPrefetchDistance,
        [&](const PendingObject& ahead) { adder.FetchAhead(*ahead.object, ahead.classID); },
        [&](const PendingObject& entry) { adder.Add(*entry.object, entry.instanceID, entry.classID); });
}

void PersistentManager::PushPendingInstanceIDs(InstanceIDQueue& queue)
{
    PublishBatchOfThisThread();
    ScopedLock integration(m_IntegrationLock);
    m_Pending.ForEach([&](const PendingObject& entry) { queue.Push(entry.instanceID); });
}
