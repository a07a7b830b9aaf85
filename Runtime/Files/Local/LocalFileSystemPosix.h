#pragma once
// The local handler: every path that no mounted handler claims, served by
// stdio streams and the POSIX file calls. Relative paths are resolved
// against the registry's current directory (not the process's working
// folder), the same way ToAbsolute answers them, so every operation on a
// relative path acts where it was checked.
//
// Threading: no lock; calls on different entries may run on any thread, an
// open entry is used by its owner only. The home folder is found on first use.

#include <string>

#include "Runtime/Files/VFS/FileSystemHandler.h"

// The folder queries every local handler answers.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual std::string GetApplicationPath() = 0;
    virtual std::string GetApplicationContentsPath() = 0;
    virtual std::string GetManagedPath() = 0;
    virtual std::string GetDataPath() = 0;
    virtual std::string GetCachesPath() = 0;
    virtual std::string GetUserAppDataPath() = 0;
    virtual std::string GetUserConfigPath() = 0;
    virtual std::string GetLastErrorString() = 0;
};

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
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

    bool HandlesPath(const char* path) override { return true; }
    std::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void BindEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry& entry) override {}
    const char* GetName() override { return "Local"; }
    bool GetParentPath(const char* path, std::string* out) override;
    const char* GetFileName(const char* path) override { return FileNameOfPath(path); }
    bool IsDirectory(FileEntry& entry) override;
    bool IsSymLink(FileEntry& entry) override;
    DateTime GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFlags(FileEntry& entry, int mask, int value) override { return true; }
    bool CreateEmptyFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool ResolveSymLink(FileEntry& entry, FileEntry* out) override;
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    bool Enumerate(FileEntry& entry, FileEntryInfoList* out, bool recursive, uint64_t* scratch, int flags) override;
    bool Exists(FileEntry& entry) override;

    std::string GetApplicationPath() override;
    std::string GetApplicationContentsPath() override;
    std::string GetManagedPath() override;
    std::string GetDataPath() override;
    std::string GetCachesPath() override;
    std::string GetUserAppDataPath() override;
    std::string GetUserConfigPath() override;
    std::string GetLastErrorString() override { return std::string(); }

protected:
    // The path the operating system is handed for an entry.
    std::string NativePath(const FileEntry& entry);

private:
    const std::string& HomeFolder();

    std::string m_HomeFolder;
};

// The C library's error number as a FileError.
FileError FileErrorFromErrno(int error);
