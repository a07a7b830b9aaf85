#pragma once
// The interface every file-system handler implements, and FileEntry, a path
// resolved to the handler that serves it.
//
// A FileEntry is a fixed-size record built on the stack for each operation.
// Its handler performs path operations; its accessor handler performs the
// operations on an open file (Open .. Size). An entry is used by one thread
// at a time; handlers lock their own shared state.

#include <cstdint>
#include <string>

#include "Runtime/Files/VFS/FileTypes.h"

class FileAccessorHandler;
class FileSystemHandler;

class FileEntry
{
public:
    FileEntry();
    // Resolves the path through the registry. A path of kMaxPathLength
    // characters or more is not cut: the entry stays unbound (every operation
    // fails) with kFileErrorOther.
    explicit FileEntry(const char* path);
    explicit FileEntry(const std::string& path) : FileEntry(path.c_str()) {}
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    const char* GetPath() const { return m_Path; }
    const char* GetFileName() const;
    // Replaces the path; false (path untouched) when it does not fit.
    bool SetPath(const char* path);

    FileSystemHandler* handler = nullptr;
    FileAccessorHandler* accessorHandler = nullptr;
    void* file = nullptr;               // the handler's open-file object, null when closed
    FileError error = kFileErrorNone;   // of the last failed operation

private:
    void CopyFrom(const FileEntry& other);
    void Release();

    char m_Path[kMaxPathLength] = {};
};

// Operations on an open entry.
class FileAccessorHandler
{
public:
    virtual ~FileAccessorHandler() = default;
    virtual bool Open(FileEntry& entry, FileOpenMode mode, int flags) = 0;
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* read) = 0;
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* read) = 0;
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* written) = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* written) = 0;
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Position(FileEntry& entry) = 0;
    virtual bool Truncate(FileEntry& entry, uint64_t size) = 0;
    virtual uint64_t Size(FileEntry& entry) = 0;
};

// Path operations; each takes the entry whose path is the operand.
class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool HandlesPath(const char* path) = 0;
    virtual std::string ToAbsolute(const char* path) = 0;
    virtual bool IsAbsolute(const char* path) = 0;
    // Sets the entry's handler and accessor handler (a redirecting handler
    // may rewrite the path and bind the entry to another handler).
    virtual void BindEntry(FileEntry& entry) = 0;
    virtual void ReleaseEntry(FileEntry& entry) = 0;
    virtual const char* GetName() = 0;
    virtual bool GetParentPath(const char* path, std::string* out) { return false; }
    virtual const char* GetFileName(const char* path) { return nullptr; }
    virtual bool IsDirectory(FileEntry& entry) = 0;
    virtual bool IsSymLink(FileEntry& entry) { return false; }
    virtual DateTime GetLastModified(FileEntry& entry) { return DateTime(); }
    virtual bool IsLocked(FileEntry& entry) { return false; }
    virtual bool SetFlags(FileEntry& entry, int mask, int value) { return false; }
    virtual bool CreateEmptyFile(FileEntry& entry) { return false; }
    virtual bool CreateDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    // A recursive Delete; answers whether it succeeded.
    virtual bool DeleteRecursive(FileEntry& entry) { return Delete(entry, true); }
    virtual bool ResolveSymLink(FileEntry& entry, FileEntry* out) { return false; }
    virtual bool Copy(FileEntry& from, FileEntry& to) { return false; }
    virtual bool Move(FileEntry& from, FileEntry& to) { return false; }
    // Appends the directory's elements. `scratch` is handed on unchanged.
    virtual bool Enumerate(FileEntry& entry, FileEntryInfoList* out, bool recursive, uint64_t* scratch, int flags) = 0;
    virtual bool Exists(FileEntry& entry) = 0;
};

// The text after the last '/', else after the last '\\', else the whole path.
const char* FileNameOfPath(const char* path);
