#include "Runtime/Serialize/SerializedFile/SerializedFile.h"

#include "Runtime/Serialize/BoundedByteReader.h"
#include "Runtime/Serialize/Cache/BlockReader.h"
#include "Runtime/Serialize/Cache/FileCacherRead.h"
#include "Runtime/Serialize/SerializeLog.h"

#include <algorithm>
#include <cstring>

namespace
{
const int kScriptComponentClassID = 114;

UInt32 BigEndianWord(const UInt8* bytes)
{
    return (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | UInt32(bytes[3]);
}

bool ReadGUID(BoundedByteReader& reader, SerializedFileGUID& guid)
{
    for (UInt32& word : guid.data)
        if (!reader.Read(word))
            return false;
    return true;
}

// A count read from the metadata is accepted only when that many entries of at
// least minimumEntrySize bytes fit in what is left.
bool ReadCount(BoundedByteReader& reader, SInt32& count, size_t minimumEntrySize)
{
    if (!reader.Read(count))
        return false;
    if (count < 0 || static_cast<UInt64>(count) * minimumEntrySize > reader.Remaining())
        return reader.Fail();
    return true;
}

template<class T>
bool ReadIdentifier(BoundedByteReader& reader, int version, T& identifier)
{
    if (version >= 14)
    {
        SInt64 wide = 0;
        bool ok = reader.Align4() && reader.Read(wide);
        identifier = wide;
        return ok;
    }
    SInt32 narrow = 0;
    bool ok = reader.Read(narrow);
    identifier = narrow;
    return ok;
}
}

SerializedFile::SerializedFile()
    : m_Position(0), m_Available(0), m_Version(0), m_Swapped(false), m_Options(0), m_HasTypeTrees(false),
      m_BuildTarget(-2), m_RefCount(1), m_OpenedExternally(false), m_LookupHint(0), m_LastTypeID(0), m_LastType(nullptr)
{
}

SerializedFile::~SerializedFile() = default;

void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

int SerializedFile::OpenForReading(const std::string& path, std::unique_ptr<ResourceImage> resourceImages[kResourceImageCount],
                                   size_t blockSize, int, UInt32 options, UInt32 offset, SInt64 size)
{
    if (resourceImages != nullptr)
        for (int i = 0; i < kResourceImageCount; ++i)
            m_ResourceImages[i] = std::move(resourceImages[i]);
    return OpenForReading(std::make_unique<FileCacherRead>(path, blockSize), options, offset, size);
}

int SerializedFile::OpenForReading(std::unique_ptr<CacheReaderBase> reader, UInt32 options, UInt32 offset, SInt64 size)
{
    m_Reader = std::move(reader);
    m_ReaderView = ViewOf(*m_Reader);
    size_t length = m_Reader->GetStreamLength();
    if (offset > length)
        return kSerializedFileOpenFailed;
    m_Position = offset;
    m_Available = static_cast<UInt32>(size == -1 ? std::min<size_t>(length - offset, UINT32_MAX) : std::min<SInt64>(size, UINT32_MAX));
    m_Options = options | kSerializedFileRead;
    m_Swapped = (options & kSwapEndianess) != 0;
    // The window must lie inside the stream, whatever the caller claims.
    if (static_cast<UInt64>(m_Position) + m_Available > length)
        return kSerializedFileOpenFailed;
    return ReadHeader();
}

int SerializedFile::ReadHeader()
{
    if (m_Available < kSerializedFileHeaderSize)
        return kSerializedFileOpenFailed;
    UInt8 header[kSerializedFileHeaderSize];
    ReadThroughBlocks(*m_Reader, header, m_Position, sizeof(header));
    const UInt32 metadataSize = BigEndianWord(header);
    const UInt32 fileSize = BigEndianWord(header + 4);
    const UInt32 version = BigEndianWord(header + 8);
    const UInt32 dataOffsetField = BigEndianWord(header + 12);

    if (metadataSize == 0xFFFFFFFFu || version == 1)
        return kSerializedFileOpenFailed;
    if (version > static_cast<UInt32>(kMaxSerializedFileVersion))
        return kSerializedFileVersionTooNew;
    m_Version = static_cast<int>(version);

    UInt64 metadataStart, dataOffset, dataEnd;
    UInt8 byteOrder;
    if (m_Version >= 9)
    {
        if (dataOffsetField > fileSize || fileSize > m_Available)
            return kSerializedFileOpenFailed;
        byteOrder = header[16];
        metadataStart = kSerializedFileHeaderSize;
        dataOffset = dataOffsetField;
        dataEnd = fileSize;
        // The metadata block must lie inside the file, and the object data
        // after it: objects read from the header or the metadata would be
        // made of the file's own description.
        if (metadataStart + metadataSize > fileSize || dataOffset < metadataStart + metadataSize)
            return kSerializedFileOpenFailed;
    }
    else
    {
        if (metadataSize == 0 || fileSize < metadataSize || fileSize > m_Available ||
            fileSize - metadataSize < kSerializedFileHeaderSize)
            return kSerializedFileOpenFailed;
        ReadThroughBlocks(*m_Reader, &byteOrder, m_Position + (fileSize - metadataSize), 1);
        metadataStart = fileSize - metadataSize + 1;
        dataOffset = 0;
        dataEnd = fileSize - metadataSize;
    }
    if (byteOrder > 1)
        return kSerializedFileOpenFailed;
    m_Swapped = byteOrder == 1;

    // The metadata is parsed where it lies when the stream's bytes are at
    // hand (memory, a mapped file), else from a copy read through the blocks.
    const size_t length = m_Version >= 9 ? metadataSize : metadataSize - 1;
    std::vector<UInt8> copy;
    const UInt8* metadata = m_Reader->GetStreamBytes();
    if (metadata != nullptr)
        metadata += m_Position + metadataStart;
    else
    {
        copy.resize(length);
        ReadThroughBlocks(*m_Reader, copy.data(), m_Position + metadataStart, length);
        metadata = copy.data();
    }
    bool read = m_Swapped ? ReadMetadata<true>(metadata, length, dataOffset, dataEnd)
                          : ReadMetadata<false>(metadata, length, dataOffset, dataEnd);
    if (!read)
        return kSerializedFileOpenFailed;
    if (m_Version <= 10 && !RecoverScriptTypes())
        return kSerializedFileOpenFailed;
    PatchRemappedClassIDs();
    return kSerializedFileOpened;
}

template<bool kSwap>
bool SerializedFile::ReadMetadata(const UInt8* metadata, size_t size, UInt64 dataOffset, UInt64 dataEnd)
{
    BoundedByteReader reader(metadata, size, kSwap);
    if (m_Version >= 7 && !reader.ReadString(m_EngineVersion))
        return false;
    if (m_Version >= 8)
    {
        if (!reader.Read(m_BuildTarget))
            return false;
        if (m_BuildTarget != kSerializedFileBuildTarget)
        {
            SerializeLogError(SerializeFormat(
                "The file can not be loaded because it was created for another build target that is not compatible with this platform.\n"
                "Please make sure to build AssetBundles using the build target platform that it is used by.\n"
                "File's Build target is: %d\n",
                m_BuildTarget));
            return false;
        }
    }
    if (!ReadTypes(reader))
        return false;
    if (m_Version >= 7 && m_Version <= 13 && !reader.Skip(4))
        return false;
    if (!ReadObjectTable<kSwap>(reader, dataOffset, dataEnd))
        return false;
    if (!CheckEngineVersion())
        return false;
    if (m_Version >= 11 && !ReadScriptTypes(reader))
        return false;
    if (!ReadExternals(reader))
        return false;
    std::string skipped;
    if (m_Version >= 5 && !reader.ReadString(skipped))
        return false;
    return true;
}

bool SerializedFile::ReadTypes(BoundedByteReader& reader)
{
    SInt32 count = 0;
    if (m_Version >= 13)
    {
        UInt8 hasTypeTrees = 0;
        if (!reader.Read(hasTypeTrees) || !ReadCount(reader, count, 4 + sizeof(SerializedFileGUID)))
            return false;
        m_HasTypeTrees = hasTypeTrees != 0;
    }
    else
    {
        if (!ReadCount(reader, count, 4 + 8))
            return false;
        m_HasTypeTrees = count > 0;
    }
    const bool blob = m_Version == 10 || m_Version >= 12;
    for (SInt32 i = 0; i < count; ++i)
    {
        SInt32 typeID = 0;
        SerializedType type;
        if (!reader.Read(typeID))
            return false;
        if (m_Version >= 13)
        {
            if (typeID < 0 && !ReadGUID(reader, type.scriptHash))
                return false;
            if (!ReadGUID(reader, type.typeHash))
                return false;
        }
        if (m_HasTypeTrees)
        {
            type.tree = std::make_unique<TypeTree>();
            if (!(blob ? type.tree->ReadBlob(reader) : type.tree->ReadNested(reader, m_Version)))
            {
                if (!blob)
                    SerializeLogError("Fatal error while reading file. Header is invalid!");
                return false;
            }
        }
        m_Types[typeID] = std::move(type);
    }
    return true;
}

namespace
{
template<bool kSwap, class T>
T LoadAt(const UInt8* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return SwapIf(kSwap, value);
}

// An entry's stored fields, read where they lie: the caller checked that the
// widest entry of the version fits in what is left. Answers the bytes used.
template<bool kSwap>
size_t ParseObjectEntry(const UInt8* bytes, size_t position, int version, SerializedObjectEntry& entry, UInt32& start)
{
    size_t at = 0;
    if (version >= 14)
    {
        at = (4 - (position & 3)) & 3; // aligned as counted from the metadata's start
        entry.localIdentifier = LoadAt<kSwap, SInt64>(bytes + at);
        at += 8;
    }
    else
    {
        entry.localIdentifier = LoadAt<kSwap, SInt32>(bytes);
        at = 4;
    }
    start = LoadAt<kSwap, UInt32>(bytes + at);
    entry.byteSize = LoadAt<kSwap, UInt32>(bytes + at + 4);
    entry.typeID = LoadAt<kSwap, SInt32>(bytes + at + 8);
    entry.classID = LoadAt<kSwap, UInt16>(bytes + at + 12);
    entry.scriptTypeIndex = version >= 11 ? LoadAt<kSwap, SInt16>(bytes + at + 14) : -1;
    at += 16;
    entry.stripped = version >= 15 ? bytes[at++] : 0;
    return at;
}

// Classes stored under an ID that the running code knows by another.
UInt16 RemappedClassID(UInt16 classID)
{
    switch (classID)
    {
    case 241: return 240;
    case 243: return 273;
    case 245: return 272;
    case 1012: return 1011;
    default: return classID;
    }
}

// The same fields with a bounds check each, for the last entries of a table.
bool ReadObjectEntry(BoundedByteReader& reader, int version, SerializedObjectEntry& entry, UInt32& start)
{
    entry.scriptTypeIndex = -1;
    entry.stripped = 0;
    if (!ReadIdentifier(reader, version, entry.localIdentifier) || !reader.Read(start) || !reader.Read(entry.byteSize) ||
        !reader.Read(entry.typeID) || !reader.Read(entry.classID))
        return false;
    if (version >= 11 ? !reader.Read(entry.scriptTypeIndex) : !reader.Skip(2))
        return false;
    return version < 15 || reader.Read(entry.stripped);
}
}

template<bool kSwap>
bool SerializedFile::ReadObjectTable(BoundedByteReader& reader, UInt64 dataOffset, UInt64 dataEnd)
{
    SInt32 count = 0;
    if (!ReadCount(reader, count, 4 + 4 + 4 + 4 + 2 + 2))
        return false;
    m_Objects.resize(count);
    // The entry's data must lie in the file's data. The class is remapped
    // here, while the entry is at hand (a script component's class, once
    // the script types are read).
    auto place = [&](SerializedObjectEntry& entry, UInt32 start) {
        entry.classID = RemappedClassID(entry.classID);
        UInt64 absoluteStart = UInt64(start) + dataOffset;
        entry.byteStart = static_cast<UInt32>(absoluteStart);
        return absoluteStart <= UINT32_MAX && absoluteStart + entry.byteSize <= dataEnd;
    };
    // One bounds check per entry while the widest entry of the version fits,
    // then a check per field for the last few.
    const size_t widest = (m_Version >= 14 ? 3 + 8 : 4) + 4 + 4 + 4 + 2 + 2 + (m_Version >= 15 ? 1 : 0);
    const UInt8* bytes = reader.Current();
    const size_t origin = reader.Position();
    const size_t available = reader.Remaining();
    size_t used = 0;
    size_t i = 0;
    for (; i < m_Objects.size() && available - used >= widest; ++i)
    {
        UInt32 start = 0;
        used += ParseObjectEntry<kSwap>(bytes + used, origin + used, m_Version, m_Objects[i], start);
        if (!place(m_Objects[i], start))
            return false;
    }
    reader.Skip(used);
    for (; i < m_Objects.size(); ++i)
    {
        UInt32 start = 0;
        if (!ReadObjectEntry(reader, m_Version, m_Objects[i], start) || !place(m_Objects[i], start))
            return false;
    }
    return true;
}

bool SerializedFile::CheckEngineVersion() const
{
    if (m_Objects.empty() || m_HasTypeTrees || (m_Options & kIsBuiltinResourcesFile))
        return true;
    size_t newline = m_EngineVersion.find('\n');
    bool matches = newline == std::string::npos ? m_EngineVersion == kSerializedFileEngineVersion
                                                : m_EngineVersion.compare(newline + 1, std::string::npos, "2") == 0;
    if (!matches)
        SerializeLogError(SerializeFormat("Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
                                          m_Reader->GetStreamName().c_str(), kSerializedFileEngineVersion, m_EngineVersion.c_str()));
    return matches;
}

bool SerializedFile::ReadScriptTypes(BoundedByteReader& reader)
{
    SInt32 count = 0;
    if (!ReadCount(reader, count, 8))
        return false;
    m_ScriptTypes.resize(count);
    for (SerializedScriptType& script : m_ScriptTypes)
        if (!reader.Read(script.fileIndex) || !ReadIdentifier(reader, m_Version, script.localIdentifier))
            return false;
    return true;
}

bool SerializedFile::ReadExternals(BoundedByteReader& reader)
{
    SInt32 count = 0;
    if (!ReadCount(reader, count, 1))
        return false;
    for (SInt32 i = 0; i < count; ++i)
    {
        FileIdentifier entry{};
        std::string skipped;
        if (m_Version >= 6 && !reader.ReadString(skipped))
            return false;
        if (m_Version >= 5 && (!ReadGUID(reader, entry.guid) || !reader.Read(entry.type)))
            return false;
        if (!reader.ReadString(entry.pathName))
            return false;
        m_Externals.push_back(std::move(entry));
    }
    return true;
}

// Old files store no script-type list: the script reference is found inside
// each script component's data, by summing the stored sizes of the fields
// before "m_Script".
bool SerializedFile::RecoverScriptTypes()
{
    for (SerializedObjectEntry& entry : m_Objects)
    {
        if (entry.classID != kScriptComponentClassID)
            continue;
        auto type = m_Types.find(entry.typeID);
        bool found = false;
        UInt64 offset = 0;
        if (type != m_Types.end() && type->second.tree)
        {
            for (TypeTreeIterator child = type->second.tree->Root().Children(); !child.IsNull(); child = child.Next())
            {
                if (std::strcmp(child.Name(), "m_Script") == 0)
                {
                    found = true;
                    break;
                }
                if (child.GetNode().m_ByteSize == -1)
                    break;
                offset += static_cast<UInt32>(child.GetNode().m_ByteSize);
                if (child.GetNode().m_MetaFlag & kAlignBytesFlag)
                    offset = (offset + 3) & ~UInt64(3);
            }
        }
        if (!found || offset + 8 > entry.byteSize)
        {
            SerializeLogError("Script extraction failure");
            return false;
        }
        SInt32 ids[2];
        ReadThroughBlocks(*m_Reader, ids, m_Position + entry.byteStart + offset, sizeof(ids));
        SerializedScriptType script = {SwapIf(m_Swapped, ids[0]), SwapIf(m_Swapped, ids[1])};
        auto existing = std::find_if(m_ScriptTypes.begin(), m_ScriptTypes.end(), [&](const SerializedScriptType& s) {
            return s.fileIndex == script.fileIndex && s.localIdentifier == script.localIdentifier;
        });
        if (existing == m_ScriptTypes.end())
            existing = m_ScriptTypes.insert(m_ScriptTypes.end(), script);
        entry.scriptTypeIndex = static_cast<SInt16>(existing - m_ScriptTypes.begin());
    }
    return true;
}

void SerializedFile::PatchRemappedClassIDs()
{
    if (m_ScriptTypes.empty())
        return;
    for (SerializedObjectEntry& entry : m_Objects)
    {
        if (entry.classID == kScriptComponentClassID && entry.scriptTypeIndex >= 0 &&
            entry.scriptTypeIndex < static_cast<SInt32>(m_ScriptTypes.size()))
        {
            const SerializedScriptType& script = m_ScriptTypes[entry.scriptTypeIndex];
            if (script.fileIndex > 0 && script.fileIndex <= static_cast<SInt32>(m_Externals.size()))
            {
                const FileIdentifier& external = m_Externals[script.fileIndex - 1];
                const SerializedFileGUID& guid = external.guid;
                bool builtin = external.pathName == "library/kyvex default resources" ||
                               (guid.data[0] == 0 && guid.data[1] == 0 && guid.data[2] == 14 && guid.data[3] == 0);
                if (builtin && script.localIdentifier == 12000)
                {
                    entry.classID = 218;
                    entry.scriptTypeIndex = -1;
                }
            }
        }
    }
}

inline const SerializedObjectEntry* SerializedFile::FindEntry(SInt64 localIdentifier) const
{
    if (m_Objects.empty())
        return nullptr;
    // Files whose local identifiers run without gaps (the usual numbering)
    // hold each entry at its identifier's distance from the first: one
    // compare answers, in any order of asking.
    const UInt64 position = UInt64(localIdentifier) - UInt64(m_Objects.front().localIdentifier);
    if (position < m_Objects.size() && m_Objects[position].localIdentifier == localIdentifier)
        return &m_Objects[position];
    // Otherwise objects are mostly read in table order, and one object's
    // entry is asked for several times while it loads: try the last entry
    // found (at hint - 1; the unsigned wrap of hint 0 fails the size check),
    // then the one after it.
    size_t hint = m_LookupHint.load(std::memory_order_relaxed);
    if (hint - 1 < m_Objects.size() && m_Objects[hint - 1].localIdentifier == localIdentifier)
        return &m_Objects[hint - 1];
    if (hint < m_Objects.size() && m_Objects[hint].localIdentifier == localIdentifier)
    {
        m_LookupHint.store(hint + 1, std::memory_order_relaxed);
        return &m_Objects[hint];
    }
    return SearchEntry(localIdentifier);
}

const SerializedObjectEntry* SerializedFile::SearchEntry(SInt64 localIdentifier) const
{
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifier,
                                  [](const SerializedObjectEntry& entry, SInt64 id) { return entry.localIdentifier < id; });
    if (found == m_Objects.end() || found->localIdentifier != localIdentifier)
        return nullptr;
    m_LookupHint.store(static_cast<size_t>(found - m_Objects.begin()) + 1, std::memory_order_relaxed);
    return &*found;
}

inline SerializedType& SerializedFile::TypeOf(const SerializedObjectEntry& entry)
{
    // Neighbouring objects mostly share their type: the last one found is
    // tried first. An entry whose type the file does not list gets an empty
    // record (no tree), read with the stream reader.
    if (m_LastType == nullptr || m_LastTypeID != entry.typeID)
    {
        m_LastType = &m_Types[entry.typeID];
        m_LastTypeID = entry.typeID;
    }
    return *m_LastType;
}

bool SerializedFile::HasObject(SInt64 localIdentifier) const { return FindEntry(localIdentifier) != nullptr; }

int SerializedFile::GetClassIDOf(SInt64 localIdentifier) const
{
    const SerializedObjectEntry* entry = FindEntry(localIdentifier);
    return entry ? entry->classID : -1;
}

bool SerializedFile::GetObjectEntryInfo(SInt64 localIdentifier, int& classID, SerializedScriptType& scriptType) const
{
    const SerializedObjectEntry* entry = FindEntry(localIdentifier);
    if (entry == nullptr)
        return false;
    classID = entry->classID;
    bool hasScript = entry->scriptTypeIndex >= 0 && entry->scriptTypeIndex < static_cast<SInt32>(m_ScriptTypes.size());
    scriptType = hasScript ? m_ScriptTypes[entry->scriptTypeIndex] : SerializedScriptType{-1, 0};
    return true;
}

SInt64 SerializedFile::GetLastLocalID() const { return m_Objects.empty() ? 0 : m_Objects.back().localIdentifier; }

void SerializedFile::AddExternalReference(const FileIdentifier& entry) { m_Externals.push_back(entry); }

namespace
{
void ReportSizeMismatch(const TransferTarget& object, size_t read, size_t expected)
{
    if (object.GetClassID() == kScriptComponentClassID)
        SerializeLogError(SerializeFormat("A script behaviour has a different serialization layout when loading. (Read %d bytes but expected %d bytes)\n"
                                          "Did you #ifdef KYVEX_EDITOR a section of your serialized properties in any of your scripts?",
                                          static_cast<int>(read), static_cast<int>(expected)));
    else
        SerializeLogError(SerializeFormat("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                                          object.GetClassName(), static_cast<int>(read), static_cast<int>(expected)));
}

// A stored count or size that reached past the object's bytes was refused
// (the corrupted-file message says so); the read may still end where it
// should, so this is not a size mismatch.
void ReportOutOfBoundsRead(const TransferTarget& object, size_t expected)
{
    SerializeLogError(SerializeFormat("Out of bounds read in the builtin class '%s'. (A stored count or size reaches past the object's %d bytes)",
                                      object.GetClassName(), static_cast<int>(expected)));
}

template<class StreamTransfer, class Run>
void StreamReadObject(StreamTransfer& transfer, CacheReaderBase& reader, const CacheReaderView& view, size_t start,
                      size_t size, TransferTarget& object, Run run)
{
    BlockReader& blocks = transfer.GetReader();
    blocks.InitRead(reader, view, start, size);
    run(transfer);
    size_t read = blocks.EndRead() - start;
    if (read != size)
        ReportSizeMismatch(object, read, size);
    else if (blocks.IsOutOfBounds())
        ReportOutOfBoundsRead(object, size);
}
}

void SerializedFile::ReadObjectData(SInt64 localIdentifier, int mode, bool persistent, const TypeTree** typeTreeOut,
                                    bool* safeReadOut, TransferTarget& object)
{
    if (safeReadOut)
        *safeReadOut = false;
    if (typeTreeOut)
        *typeTreeOut = nullptr;
    const SerializedObjectEntry* entry = FindEntry(localIdentifier);
    if (entry == nullptr)
        return;
    SerializedType& type = TypeOf(*entry);
    UInt32 options = m_Options | kReadWriteFromSerializedFile;
    if (m_Swapped)
        options |= kSwapEndianess;
    if (mode == 1)
        options |= kLoadedByPersistentManager;
    // A script component's layout is its script class's: it learns its
    // script before its current layout is built. Script types are compared
    // once each; script components stored under their class ID, each time.
    const SerializedScriptType* script = nullptr;
    if (entry->scriptTypeIndex >= 0 && entry->scriptTypeIndex < static_cast<SInt32>(m_ScriptTypes.size()) &&
        object.HasInstanceSpecificLayout())
        script = &m_ScriptTypes[entry->scriptTypeIndex];
    const bool compare = script ? type.comparison == -1 || entry->typeID >= 0
                                : type.comparison == -1 && object.GetClassID() == entry->typeID;
    if (m_HasTypeTrees && compare)
    {
        if (script)
            object.SetLayoutScript(DecodePPtr(GetGlobalPPtrFileMapping(), options, script->fileIndex, script->localIdentifier),
                                   (options & kLoadedByPersistentManager) != 0);
        TypeTree current;
        object.BuildTypeTree(current, m_Options | kBuildCurrentTypeTree);
        type.comparison = type.tree && TypeTreesEqual(type.tree->Root(), current.Root()) ? 0 : 1;
    }
    object.SetIsPersistent(persistent);

    const size_t start = size_t(entry->byteStart) + m_Position;
    const size_t size = entry->byteSize;
    if (type.tree && type.comparison != 0)
    {
        SafeReadTransfer transfer;
        transfer.SetupReadFrom(type.tree->Root(), start, size, options);
        BlockReader& blocks = transfer.GetReader();
        blocks.InitRead(*m_Reader, m_ReaderView, start, size);
        object.ResetToDefaults();
        object.TransferSafeRead(transfer);
        size_t read = blocks.EndRead() - start;
        if (read > size)
            ReportSizeMismatch(object, read, size);
        if (safeReadOut)
            *safeReadOut = true;
    }
    else if (m_Swapped)
    {
        StreamReadTransferSwap transfer(options);
        StreamReadObject(transfer, *m_Reader, m_ReaderView, start, size, object, [&](StreamReadTransferSwap& t) { object.TransferStreamReadSwap(t); });
    }
    else
    {
        StreamReadTransfer transfer(options);
        ResourceImage* images[kResourceImageCount];
        for (int i = 0; i < kResourceImageCount; ++i)
            images[i] = m_ResourceImages[i].get();
        transfer.GetReader().SetResourceImages(images);
        StreamReadObject(transfer, *m_Reader, m_ReaderView, start, size, object, [&](StreamReadTransfer& t) { object.TransferStreamRead(t); });
    }
    if (typeTreeOut)
        *typeTreeOut = type.tree.get();
    if (options & kIsBuiltinResourcesFile)
        object.SetAllHideFlags();
}
