#pragma once
// SerializedFile: one stored set of engine objects (a scene, shared assets,
// built-in resources, bundle contents). Opening reads and checks the header and
// the metadata (engine version, build target, type trees, object table, script
// types, external references); every count, size and offset in them is bounded
// against the bytes present. Objects are then read one at a time on request,
// with the stream reader when the stored layout equals the running code's and
// with the safe reader otherwise.
// Threading: object reads happen under the persistent manager's lock; the file
// holds no lock of its own. The reference count is atomic.
// Ownership: the file owns its block reader, type trees and resource images.
#include "Runtime/Serialize/Cache/CacheReaderBase.h"
#include "Runtime/Serialize/Cache/ResourceImage.h"
#include "Runtime/Serialize/SerializedFile/TransferTarget.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

const int kMaxSerializedFileVersion = 15;
const SInt32 kSerializedFileBuildTarget = 9;
const char* const kSerializedFileEngineVersion = "5.2.1f1";
const UInt32 kSerializedFileHeaderSize = 20;

enum SerializedFileOpenResult
{
    kSerializedFileOpenFailed = -1,
    kSerializedFileOpened = 0,
    kSerializedFileVersionTooNew = 1,
};

struct SerializedObjectEntry
{
    SInt64 localIdentifier;
    UInt32 byteStart;       // stored start + data offset
    UInt32 byteSize;
    SInt32 typeID;          // key of the type record
    UInt16 classID;
    SInt16 scriptTypeIndex; // -1 when none
    UInt8 stripped;
};

struct SerializedScriptType
{
    SInt32 fileIndex;       // 0: this file; n: external reference n
    SInt64 localIdentifier;
};

struct SerializedFileGUID
{
    UInt32 data[4];
};

struct FileIdentifier
{
    std::string pathName;
    SInt32 type;
    SerializedFileGUID guid;
};

struct SerializedType
{
    SerializedFileGUID scriptHash;
    SerializedFileGUID typeHash;
    std::unique_ptr<TypeTree> tree;  // null when the file stores none
    int comparison = -1;             // -1 undecided, 0 equal to the running code, 1 different
};

class SerializedFile
{
public:
    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at path (block reads of blockSize bytes). Takes over the
    // resource images (null entries allowed). size -1: up to the stream's end.
    int OpenForReading(const std::string& path, std::unique_ptr<ResourceImage> resourceImages[kResourceImageCount],
                       size_t blockSize, int cacheCount, UInt32 options, UInt32 offset = 0, SInt64 size = -1);
    // Opens over any block source (memory, a bundle's data); the file starts at
    // offset and has size bytes available (-1: up to the end of the stream).
    int OpenForReading(std::unique_ptr<CacheReaderBase> reader, UInt32 options, UInt32 offset = 0, SInt64 size = -1);

    bool HasObject(SInt64 localIdentifier) const;
    int GetClassIDOf(SInt64 localIdentifier) const; // the entry must exist
    bool GetObjectEntryInfo(SInt64 localIdentifier, int& classID, SerializedScriptType& scriptType) const;
    // Local identifiers of the entries whose class can be created
    // (isCreatable(classID) is true), in table order. A template: a whole-file
    // load asks it once per object.
    template<class IsCreatable>
    void ListCreatableObjects(std::vector<SInt64>& out, IsCreatable isCreatable) const
    {
        out.reserve(out.size() + m_Objects.size());
        for (const SerializedObjectEntry& entry : m_Objects)
        {
            if (isCreatable(int(entry.classID)))
                out.push_back(entry.localIdentifier);
        }
    }
    SInt64 GetLastLocalID() const;

    // Fills an already created object of the entry's class. mode 1: requested
    // by the persistent manager. typeTreeOut receives the stored tree (or null).
    void ReadObjectData(SInt64 localIdentifier, int mode, bool persistent, const TypeTree** typeTreeOut,
                        bool* safeReadOut, TransferTarget& object);

    void AddExternalReference(const FileIdentifier& entry);
    void Retain() { m_RefCount.fetch_add(1); }
    // Drops one reference; at zero the file deletes itself (it must come from new).
    void Release();

    int GetVersion() const { return m_Version; }
    bool IsSwapped() const { return m_Swapped; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    SInt32 GetBuildTarget() const { return m_BuildTarget; }
    UInt32 GetOptions() const { return m_Options; }
    // The companion image of a group, or null when the file has none.
    const ResourceImage* GetResourceImage(ResourceImageGroup group) const { return m_ResourceImages[group].get(); }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    const std::vector<SerializedObjectEntry>& GetObjects() const { return m_Objects; }
    const std::vector<SerializedScriptType>& GetScriptTypes() const { return m_ScriptTypes; }
    const std::deque<FileIdentifier>& GetExternalReferences() const { return m_Externals; }
    const std::map<SInt32, SerializedType>& GetTypes() const { return m_Types; }
    CacheReaderBase* GetReader() const { return m_Reader.get(); }
    bool IsOpenedExternally() const { return m_OpenedExternally; }
    void SetOpenedExternally(bool value) { m_OpenedExternally = value; }

private:
    int ReadHeader();
    template<bool kSwap>
    bool ReadMetadata(const UInt8* metadata, size_t size, UInt64 dataOffset, UInt64 dataEnd);
    bool ReadTypes(BoundedByteReader& reader);
    template<bool kSwap>
    bool ReadObjectTable(BoundedByteReader& reader, UInt64 dataOffset, UInt64 dataEnd);
    bool ReadScriptTypes(BoundedByteReader& reader);
    bool ReadExternals(BoundedByteReader& reader);
    bool CheckEngineVersion() const;
    bool RecoverScriptTypes();
    // Script components of the built-in resources' script 12000 become class 218.
    void PatchRemappedClassIDs();
    const SerializedObjectEntry* FindEntry(SInt64 localIdentifier) const;
    const SerializedObjectEntry* SearchEntry(SInt64 localIdentifier) const; // FindEntry's binary search
    SerializedType& TypeOf(const SerializedObjectEntry& entry);

    std::unique_ptr<CacheReaderBase> m_Reader;
    CacheReaderView m_ReaderView{};   // m_Reader's, taken when it is set
    UInt32 m_Position;        // where the file starts in its stream
    UInt32 m_Available;       // bytes available from there
    int m_Version;
    bool m_Swapped;
    UInt32 m_Options;
    bool m_HasTypeTrees;
    SInt32 m_BuildTarget;
    std::string m_EngineVersion;
    std::map<SInt32, SerializedType> m_Types;
    std::vector<SerializedObjectEntry> m_Objects; // sorted by local identifier
    std::vector<SerializedScriptType> m_ScriptTypes;
    std::deque<FileIdentifier> m_Externals;       // entries never move once added
    std::unique_ptr<ResourceImage> m_ResourceImages[kResourceImageCount];
    std::atomic<int> m_RefCount;
    bool m_OpenedExternally;
    mutable std::atomic<size_t> m_LookupHint; // entry after the last one found
    SInt32 m_LastTypeID;                      // type record last read with (object reads only)
    SerializedType* m_LastType;               // its record in m_Types, null before the first read
};
