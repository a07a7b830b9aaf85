// The persistent manager's stream records: lazy opening of serialized files
// with their resource images, external streams, path remaps, unloading and
// the queries on a file's objects.
#include <algorithm>
#include <filesystem>

#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/Paths/StringUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Cache/FileCacherRead.h"

const char* const kDefaultResourcesPath = "library/kyvex default resources";
const char* const kEditorResourcesPath = "library/kyvex editor resources";

namespace
{
const char* const kArchivePrefix = "archive:/";

// The absolute local path of a file with "." and ".." worked out by name.
// The folders are the user's, where ':' and a leading "//" are characters of
// a name like any other (the engine's NormalizePath reads them as a drive or
// a network share and drops what comes before).
std::string AbsoluteLocalPath(const std::string& path)
{
    return std::filesystem::path(ToAbsoluteFilePath(path)).lexically_normal().string();
}

bool IsBuiltinResourcesName(const std::string& name)
{
    return StrICmp(name.c_str(), kDefaultResourcesPath) == 0 || StrICmp(name.c_str(), kEditorResourcesPath) == 0;
}

typedef std::vector<std::pair<std::string, std::string>> PathRemaps;

PathRemaps::iterator FindRemapPlace(PathRemaps& remaps, const std::string& source)
{
    return std::lower_bound(remaps.begin(), remaps.end(), source,
                            [](const std::pair<std::string, std::string>& entry, const std::string& key) {
                                return StrICmp(entry.first.c_str(), key.c_str()) < 0;
                            });
}

// The remap of source, or the end when there is none.
PathRemaps::iterator FindRemap(PathRemaps& remaps, const std::string& source)
{
    PathRemaps::iterator found = FindRemapPlace(remaps, source);
    if (found != remaps.end() && StrICmp(found->first.c_str(), source.c_str()) == 0)
        return found;
    return remaps.end();
}

bool HasParentComponent(const std::string& path)
{
    std::vector<std::string> parts;
    Split(path, '/', parts);
    return std::find(parts.begin(), parts.end(), "..") != parts.end();
}

// Opens a serialized file, answering it (one reference held) or null when
// the open failed; loadResult gets the open's result either way.
SerializedFile* OpenStreamFile(const std::string& realPath, std::unique_ptr<ResourceImage> images[kResourceImageCount],
                               int cacheCount, UInt32 options, UInt32 offset, SInt64 size, SInt32& loadResult)
{
    SerializedFile* file = new SerializedFile();
    loadResult = file->OpenForReading(realPath, images, kSerializedFileBlockSize, cacheCount, options, offset, size);
    if (loadResult == kSerializedFileOpened)
        return file;
    file->Release();
    return nullptr;
}

bool IsCreatableClass(int classID)
{
    const ClassInfo* info = FindClassInfo(classID);
    return info && info->factory && !info->isAbstract;
}
}

void PersistentManager::AddStream()
{
    m_Streams.emplace_back();
    m_FileIDTables.emplace_back();
}

void PersistentManager::SetDataFolder(const std::string& folder)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    m_DataFolder = AbsoluteLocalPath(folder);
    while (m_DataFolder.size() > 1 && m_DataFolder.back() == '/')
        m_DataFolder.pop_back();
}

StreamRecord& PersistentManager::GetStream(SInt32 fileIndex)
{
    static thread_local StreamRecord s_None;
    if (fileIndex < 0 || size_t(fileIndex) >= m_Streams.size())
    {
        s_None = StreamRecord();
        return s_None;
    }
    if (m_Streams[fileIndex].file)
        return m_Streams[fileIndex];
    const std::string name = PathIndexToPathName(fileIndex);
    if (name.empty())
        return m_Streams[fileIndex];
    const std::string real = RemapToAbsolutePath(name);
    if (!IsFileCreated(real))
        return m_Streams[fileIndex];
    const UInt32 options = IsBuiltinResourcesName(name) ? kBuiltinResourcesOpenOption : 0;

    std::unique_ptr<ResourceImage> images[kResourceImageCount];
    for (int slot = 0; slot < kResourceImageCount; ++slot)
    {
        std::string imagePath = AppendFileExtension(real, GetResourceImageSuffix(ResourceImageGroup(slot)));
        if (IsFileCreated(imagePath))
            images[slot] = std::make_unique<ResourceImage>(imagePath, slot == kResourceImageStream);
    }
    StreamRecord& record = m_Streams[fileIndex];
    record.file = OpenStreamFile(real, images, m_CacheCount, options, 0, -1, record.loadResult);
    if (record.file)
        PostLoadStream(fileIndex);
    return m_Streams[fileIndex];
}

void PersistentManager::PostLoadStream(SInt32 fileIndex)
{
    // Copied: registering a path appends records and tables.
    const std::deque<FileIdentifier> references = m_Streams[fileIndex].file->GetExternalReferences();
    const std::string fileName = PathIndexToPathName(fileIndex);
    for (size_t i = 0; i < references.size(); ++i)
    {
        const SInt32 localFileID = SInt32(i + 1);
        if (!IsExternalReferenceAllowed(references[i].pathName))
        {
            // References through it resolve to null, as for a missing entry.
            ErrorString(FormatString("The file '%s' refers to '%s', which is outside the data folder; the reference is ignored.",
                                     fileName.c_str(), references[i].pathName.c_str()));
            continue;
        }
        const SInt32 globalIndex = InsertFileIdentifier(references[i], true);
        if (globalIndex == -1)
            continue;
        SetFileIDTableEntry(m_FileIDTables[fileIndex].globalToLocal, globalIndex, localFileID);
        SetFileIDTableEntry(m_FileIDTables[fileIndex].localToGlobal, localFileID, globalIndex);
    }
    SetFileIDTableEntry(m_FileIDTables[fileIndex].globalToLocal, fileIndex, 0);
    SetFileIDTableEntry(m_FileIDTables[fileIndex].localToGlobal, 0, fileIndex);
}

bool PersistentManager::IsExternalReferenceAllowed(const std::string& path)
{
    if (BeginsWith(path, kArchivePrefix))
        return !HasParentComponent(path);
    if (IsBuiltinResourcesName(path) || FindRemap(m_PathRemaps, path) != m_PathRemaps.end())
        return true;
    std::string root = m_DataFolder.empty() ? AbsoluteLocalPath(".") : m_DataFolder;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const std::string absolute = AbsoluteLocalPath(path);
    return root == "/" ? BeginsWith(absolute, "/") : BeginsWith(absolute, root + "/");
}

std::string PersistentManager::RemapToAbsolutePath(const std::string& path)
{
    PathRemaps::iterator found = FindRemap(m_PathRemaps, path);
    return found != m_PathRemaps.end() ? found->second : ToAbsoluteFilePath(path);
}

void PersistentManager::SetPathRemap(const std::string& source, const std::string& target)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    PathRemaps::iterator found = FindRemap(m_PathRemaps, source);
    if (target.empty())
    {
        if (found != m_PathRemaps.end())
            m_PathRemaps.erase(found);
    }
    else if (found == m_PathRemaps.end())
        m_PathRemaps.insert(FindRemapPlace(m_PathRemaps, source), {source, target});
}

bool PersistentManager::LoadExternalStream(const std::string& pathName, const std::string& realPath, UInt32 options,
                                           UInt32 offset, SInt64 size)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    const SInt32 index = InsertPathName(pathName, true);
    if (index == -1)
        return false;
    if (m_Streams[index].file)
    {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(realPath))
        return false;
    std::unique_ptr<ResourceImage> noImages[kResourceImageCount];
    StreamRecord& record = m_Streams[index];
    record.file = OpenStreamFile(realPath, noImages, m_CacheCount, options, offset, size, record.loadResult);
    if (!record.file)
        return false;
    record.file->SetOpenedExternally(true);
    PostLoadStream(index);
    std::lock_guard<std::mutex> externalLock(m_ExternalStreamLock);
    m_ExternalStreams.insert(pathName);
    return true;
}

void PersistentManager::CloseStream(SInt32 fileIndex, bool freeDestroyedList)
{
    StreamRecord& record = m_Streams[fileIndex];
    if (freeDestroyedList)
        record.destroyed.reset();
    if (record.file)
        record.file->Release();
    record.file = nullptr;
    m_FileIDTables[fileIndex].globalToLocal.clear();
    m_FileIDTables[fileIndex].localToGlobal.clear();
}

void PersistentManager::UnloadStream(const std::string& path, bool freeDestroyedList)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    const SInt32 index = InsertPathName(path, false);
    if (index == -1 || !m_Streams[index].file)
        return;
    CloseStream(index, freeDestroyedList);
    std::lock_guard<std::mutex> externalLock(m_ExternalStreamLock);
    m_ExternalStreams.erase(path);
}

void PersistentManager::UnloadUnusedStreams()
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    int closed = 0;
    int kept = 0;
    for (size_t index = 0; index < m_Streams.size(); ++index)
    {
        StreamRecord& record = m_Streams[index];
        if (!record.file)
            continue;
        if (record.file->IsOpenedExternally() || (record.destroyed && !record.destroyed->empty()))
        {
            ++kept;
            continue;
        }
        CloseStream(SInt32(index), true);
        ++closed;
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

bool PersistentManager::IsStreamLoaded(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    const SInt32 index = InsertPathName(path, false);
    return index != -1 && m_Streams[index].file != nullptr;
}

bool PersistentManager::IsExternalStream(const std::string& path)
{
    std::lock_guard<std::mutex> externalLock(m_ExternalStreamLock);
    return m_ExternalStreams.count(path) != 0;
}

SerializedFile* PersistentManager::GetSerializedFile(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    const SInt32 index = InsertPathName(path, true);
    return index == -1 ? nullptr : GetStream(index).file;
}

SInt32 PersistentManager::GetStreamLoadResult(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    const SInt32 index = InsertPathName(path, true);
    return index == -1 ? kSerializedFileOpenFailed : GetStream(index).loadResult;
}

std::string PersistentManager::GetStreamLoadError(const std::string& path)
{
    const SInt32 result = GetStreamLoadResult(path);
    if (result == kSerializedFileVersionTooNew)
        return FormatString("Failed to load '%s' because its serialized file version is higher than what this version of Kyvex supports.",
                            path.c_str());
    if (result == kSerializedFileOpenFailed)
        return FormatString("Unknown error occurred while loading '%s'.", path.c_str());
    return std::string();
}

SerializedFile* PersistentManager::GetSerializedFileIfObjectAvailable(SInt32 fileIndex, SInt64 localID)
{
    if (fileIndex == -1)
        return nullptr;
    StreamRecord& record = GetStream(fileIndex);
    if (!record.file || !record.file->HasObject(localID) || IsMarkedDestroyed(fileIndex, localID))
        return nullptr;
    return record.file;
}

void PersistentManager::GetCreatableFileIDs(SInt32 fileIndex, std::vector<SInt64>& outLocalIDs)
{
    StreamRecord& record = GetStream(fileIndex);
    if (!record.file)
        return;
    const size_t first = outLocalIDs.size();
    // A file holds many objects of few classes: each class is looked up once.
    PerClassAnswers creatable([](int classID) { return int(IsCreatableClass(classID)); });
    record.file->ListCreatableObjects(outLocalIDs, [&](int classID) { return creatable(classID) != 0; });
    if (record.destroyed && !record.destroyed->empty())
    {
        outLocalIDs.erase(std::remove_if(outLocalIDs.begin() + first, outLocalIDs.end(),
                                         [&](SInt64 id) { return IsMarkedDestroyed(fileIndex, id); }),
                          outLocalIDs.end());
    }
}

void PersistentManager::GetAllFileIDs(const std::string& path, std::vector<SInt64>& outLocalIDs)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    const SInt32 index = InsertPathName(path, true);
    if (index != -1)
        GetCreatableFileIDs(index, outLocalIDs);
}

void PersistentManager::GetAllFileIDsAndClassIDs(const std::string& path, std::vector<SInt64>& outLocalIDs,
                                                 std::vector<SInt32>& outClassIDs)
{
    std::lock_guard<std::recursive_mutex> lock(m_ManagerLock);
    const SInt32 index = InsertPathName(path, true);
    if (index == -1)
        return;
    const size_t first = outLocalIDs.size();
    GetCreatableFileIDs(index, outLocalIDs);
    SerializedFile* file = m_Streams[index].file;
    for (size_t i = first; i < outLocalIDs.size(); ++i)
        outClassIDs.push_back(file->GetClassIDOf(outLocalIDs[i]));
}
