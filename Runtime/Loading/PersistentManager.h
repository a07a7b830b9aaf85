#pragma once
// PersistentManager: owns every serialized file the process opens and ties
// their objects to the object model. A stored object has an instance ID as
// soon as anything refers to it; the first time the object itself is needed
// the manager creates it with that ID, reads its data and hands it over.
//
// Two roads lead there: on the main thread a dereference of an object that is
// not in the instance-ID map calls LoadObject; on the preload thread the
// threaded loads read lists of objects or whole files, which the main thread
// integrates later. Objects read by the manager wait in the pending table
// until they are integrated: entered into the instance-ID map and woken
// (AwakeAfterLoad mode 3) through an awake queue. Objects a read keeps direct
// pointers to (a component's game object, a hierarchy's parent and children)
// are created as placeholders and read before anything is integrated, so a
// whole hierarchy arrives together.
//
// Threading: three recursive locks, always taken in the order manager lock,
// integration lock, instance-ID map lock. The manager lock guards files,
// path names, the remapper and reading; the integration lock the pending
// table; the external-stream lock only the external-stream names. Objects are
// woken with no manager lock held, so code run by an awake may load freely.
// A whole-file load with preallocated IDs keeps the objects it produces in a
// FileLoadBatch of its own thread, without locks, until it publishes them
// into the pending table: before per-object callbacks, before any entry point
// that looks at the table runs on that thread, and at its end (where the
// table adopts the batch's array whole).
// Ownership: the manager owns its files (one reference each), the remapper
// and the pending objects until they are integrated or extracted.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Loading/FileIDTable.h"
#include "Runtime/Loading/FileLoadBatch.h"
#include "Runtime/Loading/InstanceIDRemapper.h"
#include "Runtime/Loading/LoadProgress.h"
#include "Runtime/Loading/PendingObjectTable.h"
#include "Runtime/Serialize/SerializedFile/SerializedFile.h"

class Object;
class ObjectAwakeQueue;
class InstanceIDQueue;

// Path names of the built-in resource files.
extern const char* const kDefaultResourcesPath;  // "library/kyvex default resources"
extern const char* const kEditorResourcesPath;   // "library/kyvex editor resources"
// Opening option of built-in resource files: no type trees needed, objects hidden.
const UInt32 kBuiltinResourcesOpenOption = 0x1000000;

// One per file index: the open file or none, and what is remembered while closed.
struct StreamRecord
{
    SerializedFile* file = nullptr;                // one reference held; null while closed
    std::unique_ptr<std::vector<SInt64>> destroyed;  // local IDs never to be produced again
    SInt32 loadResult = 0;                         // latest open: 0 ok, 1 too new, -1 failed
};

class PersistentManager
{
public:
    PersistentManager();
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // Path names (callers hold the manager lock).
    virtual SInt32 InsertFileIdentifier(const FileIdentifier& reference, bool create) = 0;
    virtual SInt32 InsertPathName(const std::string& path, bool create) = 0;
    virtual std::string PathIndexToPathName(SInt32 fileIndex) = 0;
    virtual FileIdentifier PathIndexToFileIdentifier(SInt32 fileIndex) = 0;

    void Lock() { m_ManagerLock.lock(); }
    void Unlock() { m_ManagerLock.unlock(); }
    void LockIntegration() { m_IntegrationLock.lock(); }
    bool TryLockIntegration() { return m_IntegrationLock.try_lock(); }
    void UnlockIntegration() { m_IntegrationLock.unlock(); }

    // The folder whose files external references may name (see PostLoadStream).
    void SetDataFolder(const std::string& folder);
    const std::string& GetDataFolder() const { return m_DataFolder; }

    // Main-thread loading.
    Object* LoadObject(SInt32 instanceID);
    bool ReloadFromDisk(Object& object);
    // The caller holds the integration lock; it is released on every path.
    Object* IntegratePendingObject(SInt32 instanceID);
    Object* GetCompletedPendingObject(SInt32 instanceID);

    // Preload-thread loading.
    void LoadObjectsThreaded(const SInt32* instanceIDs, int count, LoadProgress* progress);
    // count -1: every object of the file (localIDs and outInstanceIDs are filled).
    // With preallocateIDs the objects get IDs of a fresh range, not
    // persistent, but for the file's assets that already have an ID: they
    // keep it (0 in outInstanceIDs, not read again, when in memory already;
    // else read under it, persistent), so that each exists once.
    int LoadFileCompletelyThreaded(const std::string& path, std::vector<SInt64>& localIDs,
                                   std::vector<SInt32>& outInstanceIDs, int count, bool preallocateIDs,
                                   LoadProgress* progress);
    void ExtractPendingObjects(const SInt32* instanceIDs, int count, ObjectAwakeQueue& queue);
    void PushPendingInstanceIDs(InstanceIDQueue& queue);

    // Reference resolution during a read.
    Object* FindOrProduceObjectThreaded(SInt32 instanceID);

    // Identity and removal.
    void MakeObjectUnpersistent(SInt32 instanceID, int mode);
    bool IsObjectAvailable(SInt32 instanceID);
    SInt32 GetSerializedClassID(SInt32 instanceID);
    void GetLoadedInstanceIDsAtPath(const std::string& path, std::set<SInt32>& outSet);
    bool RemoveObjectsFromPath(const std::string& path);

    // Identifier conversions.
    SInt32 GetInstanceIDFromPath(const std::string& path, SInt64 localID);
    bool InstanceIDToSerializedObjectIdentifier(SInt32 instanceID, LocalSerializedObjectIdentifier& out);
    SInt32 GetClassIDFromPathAndLocalID(const std::string& path, SInt64 localID);
    // A stored reference {fileID, pathID} read from the file fileIndex (0
    // for a null reference or an unknown file). Inline: every reference read
    // asks it.
    SInt32 FileLocalIDToInstanceID(SInt32 fileIndex, SInt32 fileID, SInt64 pathID)
    {
        if (pathID == 0 || fileIndex < 0 || size_t(fileIndex) >= m_FileIDTables.size())
            return 0;
        SInt32 globalIndex = fileIndex;
        if (fileID != 0)
        {
            const SInt32* found = FindFileIDTableEntry(m_FileIDTables[fileIndex].localToGlobal, fileID);
            if (!found)
                return 0;
            globalIndex = *found;
        }
        return m_Remapper->SerializedObjectIdentifierToInstanceID({globalIndex, pathID});
    }
    // Relative to the active read file (0 when no read is in progress).
    SInt32 FileLocalIDToInstanceID(SInt32 fileID, SInt64 pathID)
    {
        // During a whole-file load nearly every reference names an object
        // of the file being read, which its reserved range maps directly.
        if (fileID == 0 && pathID != 0)
        {
            if (const SInt32 instanceID = m_Remapper->RangeInstanceID(m_ActiveReadFile, pathID))
                return instanceID;
        }
        return FileLocalIDToInstanceID(m_ActiveReadFile, fileID, pathID);
    }
    // Relative to the active write file ({0, 0} when none is selected).
    void InstanceIDToFileLocalID(SInt32 instanceID, SInt32& fileID, SInt64& pathID);
    void SetActiveWriteFile(SInt32 fileIndex) { m_ActiveWriteFile = fileIndex; }
    void SeparateInstanceIDRanges();
    InstanceIDRemapper& GetRemapper() { return *m_Remapper; }

    // Streams.
    StreamRecord& GetStream(SInt32 fileIndex);
    std::string RemapToAbsolutePath(const std::string& path);
    void SetPathRemap(const std::string& source, const std::string& target);
    bool LoadExternalStream(const std::string& pathName, const std::string& realPath, UInt32 options,
                            UInt32 offset = 0, SInt64 size = -1);
    void UnloadStream(const std::string& path, bool freeDestroyedList);
    void UnloadUnusedStreams();
    bool IsStreamLoaded(const std::string& path);
    bool IsExternalStream(const std::string& path);
    SerializedFile* GetSerializedFile(const std::string& path);
    // The latest open's result for path, opening the file when it can: 0
    // opened (or never tried: a missing file), 1 format version too new, -1
    // any other failure (also for a path that cannot be registered).
    SInt32 GetStreamLoadResult(const std::string& path);
    std::string GetStreamLoadError(const std::string& path);
    SerializedFile* GetSerializedFileIfObjectAvailable(SInt32 fileIndex, SInt64 localID);
    void GetAllFileIDs(const std::string& path, std::vector<SInt64>& outLocalIDs);
    void GetAllFileIDsAndClassIDs(const std::string& path, std::vector<SInt64>& outLocalIDs,
                                  std::vector<SInt32>& outClassIDs);

    // Whether an external reference stored in a file may be registered and
    // opened: "archive:/" files, the built-in resources, remapped names and
    // files inside the data folder. Stored paths are outside input.
    bool IsExternalReferenceAllowed(const std::string& path);

    size_t PendingCount();

protected:
    // Appends a closed stream record and empty file-ID tables for a new index.
    void AddStream();

private:
    struct FileIDTables
    {
        FileIDTable globalToLocal;  // global file index -> file ID local to this file
        FileIDTable localToGlobal;  // local file ID -> global file index
    };

    void PostLoadStream(SInt32 fileIndex);
    // The file that holds the object of a stored instance ID, when the file
    // and the object are available; null otherwise.
    SerializedFile* FindAvailableFile(SInt32 instanceID, LocalSerializedObjectIdentifier& identifier);
    // Whether the open stream of fileIndex lists the local ID as destroyed.
    // Inline: a load asks it for every object a reference produces, and
    // most files list none.
    bool IsMarkedDestroyed(SInt32 fileIndex, SInt64 localID)
    {
        const std::unique_ptr<std::vector<SInt64>>& destroyed = m_Streams[fileIndex].destroyed;
        return destroyed && std::find(destroyed->begin(), destroyed->end(), localID) != destroyed->end();
    }
    void CloseStream(SInt32 fileIndex, bool freeDestroyedList);
    void GetCreatableFileIDs(SInt32 fileIndex, std::vector<SInt64>& outLocalIDs);

    Object* ProduceObject(SerializedFile& file, SInt32 fileIndex, SInt64 localID, SInt32 instanceID);
    // The pending object of the instance ID, produced when there is none;
    // null when the object cannot be produced. The NoLock form expects the
    // integration lock held, the other takes it.
    Object* FindOrProducePendingNoLock(SerializedFile& file, SInt32 fileIndex, SInt64 localID, SInt32 instanceID,
                                       bool requestRead);
    Object* FindOrProducePending(SerializedFile& file, SInt32 fileIndex, SInt64 localID, SInt32 instanceID,
                                 bool requestRead);
    // The object of the instance ID, pending or in the instance-ID map, or
    // null; the caller holds the integration lock.
    Object* FindPendingOrLoaded(SInt32 instanceID);
    void ReadObjectInto(SerializedFile& file, SInt32 fileIndex, SInt64 localID, Object& object, bool persistent);
    void CompletePendingObject(SInt32 instanceID);
    // Produces (or finds) the object's pending entry, reads its data and
    // completes it; null when the object cannot be produced.
    Object* ReadIntoPending(SerializedFile& file, SInt32 fileIndex, SInt64 localID, SInt32 instanceID, bool persistent);
    Object* ReadPendingObject(SInt32 instanceID);
    // A pending object whose read has completed while others are pending;
    // the caller holds the integration lock.
    bool IsCompletedPendingAmongOthers(SInt32 instanceID);
    void ReadRemainingPlaceholders();
    // Empties the pending table into the queue; the caller holds the manager lock.
    void TakeAllPendingObjects(ObjectAwakeQueue& queue);
    // Reads what is left, then (manager lock released) registers and wakes
    // everything pending, until nothing is pending.
    void LoadAndIntegrateAllPending(std::unique_lock<std::recursive_mutex>& managerLock);
    void ClearLoadedInstanceIDs(std::vector<SInt32>& instanceIDs);
    // The same for the IDs of a range load that the maps answered.
    void ClearLoadedMappedInstanceIDs(std::vector<SInt32>& instanceIDs);
    // Whether the file's object keeps its mapped ID through a whole-file load
    // with preallocated IDs (an asset, not part of a scene).
    static bool IsSharedAsset(const SerializedFile& file, SInt64 localID);

    // Whole-file loads. With a batch (a fresh instance-ID range) objects stay
    // in the batch, unlocked, until published; otherwise each object goes
    // through the pending table as it is produced.
    void ReadFileWithBatch(FileLoadBatch& batch, const std::vector<SInt64>& localIDs,
                           const std::vector<SInt32>& instanceIDs, int count, LoadProgress* progress);
    void ReadFileLocked(SerializedFile& file, SInt32 fileIndex, const std::vector<SInt64>& localIDs,
                        const std::vector<SInt32>& instanceIDs, int count, bool persistent, LoadProgress* progress);
    // The batch of the load this thread is running on this manager, or null.
    FileLoadBatch* BatchOfThisThread() const;
    // Produces and holds the object of a slot that holds none yet (its
    // callers take a held slot's object themselves), requested for reading
    // or not; null when the object cannot be produced.
    Object* ProduceInBatch(FileLoadBatch& batch, PendingObject& slot, bool requestRead);
    // The slot's object for the read loop, produced unless a reference has
    // produced it already; marks it requested for reading.
    Object* ProduceToRead(FileLoadBatch& batch, PendingObject& slot);
    // Gives a produced behaviour its script before its data is read.
    void SetUpProducedScript(Object& object, SInt32 fileIndex, const SerializedScriptType& scriptType);
    // FindOrProduceObjectThreaded for an ID outside this thread's batch.
    Object* FindOrProduceOutsideBatch(SInt32 instanceID);
    // Marks a read object completed that was published while it completed.
    void MarkPendingCompleted(SInt32 instanceID);
    // Runs the read object's AwakeAfterLoadThreaded and marks it completed.
    void CompleteInBatch(FileLoadBatch& batch, PendingObject& slot);
    // Moves a held slot into the pending table; the caller holds the integration lock.
    void PublishSlot(FileLoadBatch& batch, PendingObject& slot);
    // The end of a batch's load: the pending table adopts its slots.
    void HandOverBatch(FileLoadBatch& batch);
    // Publishes every held object of this thread's batch. Every entry point
    // that looks at the pending table calls it first, so that code run on
    // the reading thread in the middle of a load sees the table whole.
    void PublishBatchOfThisThread();

    std::vector<StreamRecord> m_Streams;
    std::vector<FileIDTables> m_FileIDTables;
    std::unique_ptr<InstanceIDRemapper> m_Remapper;
    std::vector<std::pair<std::string, std::string>> m_PathRemaps;  // sorted by source, ignoring ASCII case
    int m_CacheCount = 2;
    SInt32 m_ActiveReadFile = -1;
    SInt32 m_ActiveWriteFile = -1;
    std::set<std::string> m_ExternalStreams;
    std::recursive_mutex m_ManagerLock;
    std::recursive_mutex m_IntegrationLock;
    std::mutex m_ExternalStreamLock;
    PendingObjectTable m_Pending;
    std::string m_DataFolder;  // absolute, without a trailing '/'
};

// The manager used by the player: path names compared ignoring ASCII case.
class PathNamePersistentManager : public PersistentManager
{
public:
    SInt32 InsertFileIdentifier(const FileIdentifier& reference, bool create) override;
    SInt32 InsertPathName(const std::string& path, bool create) override;
    std::string PathIndexToPathName(SInt32 fileIndex) override;
    FileIdentifier PathIndexToFileIdentifier(SInt32 fileIndex) override;

private:
    std::map<std::string, SInt32> m_NameToIndex;  // lower-cased path -> file index
    std::vector<std::string> m_Names;             // as first inserted
};

// The process-wide manager: created at start-up once "mainData" is known to
// exist, destroyed at shutdown. Creation installs it as the object model's
// persistence service, as the transfers' reference mapping and as the file
// services of the manager loading.
PersistentManager* CreatePersistentManager();
PersistentManager* GetPersistentManager();
void CleanupPersistentManager();

// Hands a behaviour its script before its data is read. The scripting layer
// installs it; the script object may be null.
typedef void (*ScriptSetupCallback)(Object& behaviour, Object* script, SInt32 scriptInstanceID);
void SetScriptSetupCallback(ScriptSetupCallback callback);
