/*
 * Keeps a whole file tree in one sorted table from normalized path keys to nodes; the hierarchy
 * exists only in the key text, so a file can be made without its parent folder having a node. Open
 * looks up or creates the node, marks its state and puts a new MemoryFile in the entry. Transfers
 * then go straight to that object without the table lock, and fail on an entry that has no open
 * file. Close deletes the object and settles the node's state.
 */
#include "Runtime/Files/Memory/MemoryFileSystem.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/Paths/StringUtility.h"

MemoryFileSystem::Node::~Node()
{
    SetData(nullptr);
}

// Takes over the caller's reference to newData without raising its count, and drops the one held
// before. A caller that wants to keep its own reference must call AddRef first, as Move does.
void MemoryFileSystem::Node::SetData(MemoryFileData* newData)
{
    if (data)
        data->Release();
    data = newData;
}

MemoryFileSystem::MemoryFileSystem(const char* root)
    : m_Root(root)
{
    // The root is kept without a trailing slash because Enumerate puts one between the root and
    // the key.
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
    // The empty key is the root folder, a node without data. Delete and Move refuse to remove it,
    // and IsEmpty counts on it being there.
    m_Table.emplace(std::string(), std::make_unique<Node>());
}

MemoryFileSystem::~MemoryFileSystem() = default;

// With the root "mem:", the path "mem:/Dir/File/" gives "dir/file". A path without the root gives
// the same key, so both forms reach one node.
std::string MemoryFileSystem::KeyOf(const char* path) const
{
    std::string_view text(path);
    if (BeginsWith(text, m_Root))
        text.remove_prefix(m_Root.size());
    while (!text.empty() && text.front() == '/')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    std::string key(text);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

MemoryFileSystem::Node* MemoryFileSystem::FindNode(const std::string& key)
{
    auto it = m_Table.find(key);
    return it == m_Table.end() ? nullptr : it->second.get();
}

// A node made here has no data and is therefore a folder until SetData gives it some.
MemoryFileSystem::Node& MemoryFileSystem::FindOrMakeNode(const std::string& key)
{
    std::unique_ptr<Node>& node = m_Table[key];
    if (!node)
        node = std::make_unique<Node>();
    return *node;
}

// Tests by text alone whether key lies below folder. For the folder "a", "a/b" is a direct child,
// "a/b/c" matches only when directOnly is false, and "a-x" fails because the character after the
// prefix is not '/'. A key is not its own child.
bool MemoryFileSystem::IsChildKey(const std::string& folder, const std::string& key, bool directOnly)
{
    size_t start = 0;
    if (!folder.empty())
    {
        if (key.size() <= folder.size() + 1 || key.compare(0, folder.size(), folder) != 0 || key[folder.size()] != '/')
            return false;
        start = folder.size() + 1;
    }
    else if (key.empty())
        return false;
    return !directOnly || key.find('/', start) == std::string::npos;
}

bool MemoryFileSystem::SetFileData(const char* path, void* buffer, uint64_t size, bool takeOwnership)
{
    Mutex::AutoLock lock(m_Lock);
    // Replaces whatever the node held; files already open keep their own reference to the earlier
    // data.
    FindOrMakeNode(KeyOf(path)).SetData(new SingleBlockMemoryFileData(buffer, size, takeOwnership));
    return true;
}

bool MemoryFileSystem::IsEmpty()
{
    Mutex::AutoLock lock(m_Lock);
    return m_Table.size() == 1;
}

bool MemoryFileSystem::Open(FileEntry& entry, FileOpenMode mode, int flags)
{
    const std::string key = KeyOf(entry.GetPath());
    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Lock);
        if (mode == kFileModeRead)
        {
            Node* node = FindNode(key);
            if (!node || node->state == kNodeWriting)
                return false;
            // Several readers can share a node: this state does not refuse further opens.
            node->state = kNodeReading;
            // A folder reads as an empty file.
            MemoryFileData* empty = node->IsFolder() ? new MultiBlocksMemoryFileData() : nullptr;
            // MemoryFile raises the count itself, so the temporary data for a folder is released
            // right after and then lives exactly as long as the open file.
            file = new MemoryFile(empty ? empty : node->data, mode);
            if (empty)
                empty->Release();
        }
        else if (mode >= kFileModeWrite && mode <= kFileModeAppend)
        {
            // Must be asked before FindOrMakeNode, which would leave a new path looking like an
            // existing folder and so have it refused below.
            const bool existed = FindNode(key) != nullptr;
            Node& node = FindOrMakeNode(key);
            if (!existed)
                node.SetData(new MultiBlocksMemoryFileData());
            if (node.IsFolder() || node.state == kNodeWriting)
                return false;
            node.state = kNodeWriting;
            file = new MemoryFile(node.data, mode);
        }
        else
            return false;
    }
    // Runs after the table lock is released. The node is already marked as writing, so no other
    // open through this path can come in between.
    if (mode == kFileModeWrite)
        file->Truncate(0);
    else if (mode == kFileModeAppend)
        file->Seek(0, kFileOriginEnd);
    entry.handler = this;
    entry.accessorHandler = this;
    entry.file = file;
    return true;
}

bool MemoryFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* read)
{
    MemoryFile* file = OpenFile(entry);
    return file && file->ReadAt(position, size, buffer, read);
}

bool MemoryFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* read)
{
    MemoryFile* file = OpenFile(entry);
    return file && file->Read(size, buffer, read);
}

bool MemoryFileSystem::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* written)
{
    MemoryFile* file = OpenFile(entry);
    return file && file->WriteAt(position, size, data, written);
}

bool MemoryFileSystem::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* written)
{
    MemoryFile* file = OpenFile(entry);
    return file && file->Write(size, data, written);
}

bool MemoryFileSystem::Close(FileEntry& entry)
{
    MemoryFile* file = OpenFile(entry);
    if (!file)
        return false;
    // The file's reference has to go before the count is read below; otherwise the count could not
    // fall to 1 and the node would not become idle.
    delete file;
    entry.file = nullptr;
    entry.error = kFileErrorNone;
    Mutex::AutoLock lock(m_Lock);
    // The node may be gone if the path was deleted or moved while open. A folder has no data, so
    // it is tested before the count; for a file, a count of 1 means only the node still holds the
    // data.
    if (Node* node = FindNode(KeyOf(entry.GetPath())))
        if (node->IsFolder() || node->data->RefCount() == 1)
            node->state = kNodeIdle;
    return true;
}

bool MemoryFileSystem::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    MemoryFile* file = OpenFile(entry);
    return file && file->Seek(offset, origin);
}

uint64_t MemoryFileSystem::Position(FileEntry& entry)
{
    MemoryFile* file = OpenFile(entry);
    return file ? file->Position() : 0;
}

bool MemoryFileSystem::Truncate(FileEntry& entry, uint64_t size)
{
    MemoryFile* file = OpenFile(entry);
    return file && file->Truncate(size);
}

uint64_t MemoryFileSystem::Size(FileEntry& entry)
{
    // An open file answers from the data it holds, even if the path has since been replaced.
    // Otherwise the path is looked up, and a folder or missing path gives 0.
    if (MemoryFile* file = OpenFile(entry))
        return file->Size();
    Mutex::AutoLock lock(m_Lock);
    Node* node = FindNode(KeyOf(entry.GetPath()));
    return node && !node->IsFolder() ? node->data->Size() : 0;
}

bool MemoryFileSystem::HandlesPath(const char* path)
{
    return path && BeginsWith(path, m_Root);
}

std::string MemoryFileSystem::ToAbsolute(const char* path)
{
    return AppendPathComponent(m_Root, path);
}

bool MemoryFileSystem::IsAbsolute(const char* path)
{
    return path && BeginsWith(path, m_Root);
}

void MemoryFileSystem::BindEntry(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

// Fills out even when the answer is false, which means that the parent has no node. For "mem:/a"
// the parent is "mem:", whose empty key finds the root.
bool MemoryFileSystem::GetParentPath(const char* path, std::string* out)
{
    *out = RemoveLastPathComponent(path);
    Mutex::AutoLock lock(m_Lock);
    return FindNode(KeyOf(out->c_str())) != nullptr;
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Lock);
    Node* node = FindNode(KeyOf(entry.GetPath()));
    return node && node->IsFolder();
}

DateTime MemoryFileSystem::GetLastModified(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Lock);
    Node* node = FindNode(KeyOf(entry.GetPath()));
    return node ? node->lastModified : DateTime();
}

bool MemoryFileSystem::IsLocked(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Lock);
    Node* node = FindNode(KeyOf(entry.GetPath()));
    return node && !node->IsFolder() && node->state == kNodeWriting;
}

bool MemoryFileSystem::CreateEmptyFile(FileEntry& entry)
{
    const std::string key = KeyOf(entry.GetPath());
    Mutex::AutoLock lock(m_Lock);
    if (FindNode(key))
        return false;
    FindOrMakeNode(key).SetData(new MultiBlocksMemoryFileData());
    return true;
}

bool MemoryFileSystem::CreateDirectory(FileEntry& entry)
{
    const std::string key = KeyOf(entry.GetPath());
    Mutex::AutoLock lock(m_Lock);
    if (FindNode(key))
        return false;
    // A bare node is all a folder needs; missing parents are neither required nor created.
    FindOrMakeNode(key);
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    const std::string key = KeyOf(entry.GetPath());
    if (key.empty())
        return false;
    Mutex::AutoLock lock(m_Lock);
    auto found = m_Table.find(key);
    if (found == m_Table.end())
        return false;
    if (found->second->IsFolder())
    {
        bool hasChildren = false;
        // Looks at any depth, so a folder that is not empty is refused before anything is erased,
        // unless recursive is set.
        for (auto it = std::next(found); it != m_Table.end() && !hasChildren; ++it)
            hasChildren = IsChildKey(key, it->first, false);
        if (hasChildren && !recursive)
            return false;
        // Children sort after the folder, but a sibling such as "folder-x"
        // may sort between them, so every following key is tested.
        for (auto it = std::next(found); it != m_Table.end();)
            it = IsChildKey(key, it->first, false) ? m_Table.erase(it) : std::next(it);
    }
    m_Table.erase(found);
    return true;
}

bool MemoryFileSystem::Move(FileEntry& from, FileEntry& to)
{
    const std::string fromKey = KeyOf(from.GetPath());
    const std::string toKey = KeyOf(to.GetPath());
    if (fromKey.empty())
        return false;
    Mutex::AutoLock lock(m_Lock);
    Node* source = FindNode(fromKey);
    if (!source || source->IsFolder())
        return false;
    if (Node* target = FindNode(toKey))
    {
        // An existing file may be replaced, but not a folder, a file being written or the source
        // itself. Without the last test, the erase below would remove the only node.
        if (target->IsFolder() || target->state == kNodeWriting || target == source)
            return false;
    }
    Node& target = FindOrMakeNode(toKey);
    // The count goes from 1 to 2 for the target node, then back to 1 when erasing the source node
    // releases its own reference. The data itself is not copied.
    source->data->AddRef();
    target.SetData(source->data);
    m_Table.erase(fromKey);
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntry& entry, FileEntryInfoList* out, bool recursive, uint64_t* scratch, int flags)
{
    const bool absolute = IsAbsolute(entry.GetPath());
    std::string key = KeyOf(entry.GetPath());
    // KeyOf drops one trailing slash; this drops a second, so "dir//" still finds "dir".
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    Mutex::AutoLock lock(m_Lock);
    if (!key.empty() && !FindNode(key))
        return false;
    for (const auto& [childKey, node] : m_Table)
    {
        if (!IsChildKey(key, childKey, !recursive))
            continue;
        FileEntryInfo info{};
        // Results take the form of the request: listing "mem:/dir" gives "mem:/dir/a", while
        // listing "dir" gives "dir/a". Names come from the keys and are therefore lowercase.
        const std::string path = absolute ? m_Root + "/" + childKey : childKey;
        // A path longer than info.path is cut to fit and still terminated.
        std::snprintf(info.path, sizeof info.path, "%s", path.c_str());
        info.isDirectory = node->IsFolder();
        info.lastModified = node->lastModified;
        if (!IsFilteredOut(info, flags))
            out->push_back(info);
    }
    return true;
}

bool MemoryFileSystem::Exists(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Lock);
    return FindNode(KeyOf(entry.GetPath())) != nullptr;
}
