#pragma once
// Files and folders kept in memory under paths that begin with the root
// text ("mem:"). Paths are case-insensitive: each names a key (the text
// after the root, without leading '/' and one trailing '/', ASCII lowered).
//
// A node is a folder (no data) or a file with reference-counted data. An
// open file holds a reference, so a reader keeps its bytes while the path
// is deleted or replaced. One writer at a time; readers are refused while a
// writer has the file open.
//
// Threading: any thread. One recursive mutex guards the table and node
// states (never held across a data transfer); data objects lock themselves.

#include <map>
#include <memory>
#include <string>

#include "Runtime/Files/Memory/MemoryFile.h"
#include "Runtime/Files/VFS/FileSystemHandler.h"
#include "Runtime/Foundation/Threads/Mutex.h"

class MemoryFileSystem : public FileSystemHandler
{
public:
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

    // Gives the path's node a single-block data object over the buffer (not
    // copied; owned when takeOwnership, then it must come from
    // KYVEX_MALLOC(kMemFile, ...)).
    bool SetFileData(const char* path, void* buffer, uint64_t size, bool takeOwnership);
    // Only the root folder is left.
    bool IsEmpty();
    const std::string& GetRoot() const { return m_Root; }

    bool Open(FileEntry& entry, FileOpenMode mode, int flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* read) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* read) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* written) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* written) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool Truncate(FileEntry& entry, uint64_t size) override;
    uint64_t Size(FileEntry& entry) override;

    // Only paths that begin with the root.
    bool HandlesPath(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void BindEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry& entry) override {}
    const char* GetName() override { return "Memory"; }
    bool GetParentPath(const char* path, std::string* out) override;
    const char* GetFileName(const char* path) override { return FileNameOfPath(path); }
    bool IsDirectory(FileEntry& entry) override;
    DateTime GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool CreateEmptyFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    bool Enumerate(FileEntry& entry, FileEntryInfoList* out, bool recursive, uint64_t* scratch, int flags) override;
    bool Exists(FileEntry& entry) override;

    std::string KeyOf(const char* path) const;

private:
    enum NodeState
    {
        kNodeReading = 1,
        kNodeWriting = 2,
        kNodeIdle = 8,
    };
    struct Node
    {
        ~Node();
        void SetData(MemoryFileData* newData);
        bool IsFolder() const { return data == nullptr; }
        MemoryFileData* data = nullptr; // one reference owned
        DateTime lastModified;
        NodeState state = kNodeIdle;
    };
    using Table = std::map<std::string, std::unique_ptr<Node>>;

    Node* FindNode(const std::string& key);
    Node& FindOrMakeNode(const std::string& key);
    static bool IsChildKey(const std::string& folder, const std::string& key, bool directOnly);
    static MemoryFile* OpenFile(const FileEntry& entry) { return static_cast<MemoryFile*>(entry.file); }

    Table m_Table;
    Mutex m_Lock;
    std::string m_Root;
};
