/*
 * Holds a lock file open through one of two handles: a File for paths the in-memory file system
 * handles, or a descriptor with flock for local ones. At most one is set at a time, because Open
 * closes the previous hold first.
 */
#include "Runtime/DownloadCache/CacheLockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "Runtime/Files/VFS/File.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Files/Memory/MemoryFileSystem.h"

CacheLockFile::CacheLockFile() = default;

CacheLockFile::~CacheLockFile()
{
    Close();
}

bool CacheLockFile::Open(const std::string& path)
{
    Close();
    MemoryFileSystem* memory = GetFileSystem() ? GetFileSystem()->GetMemoryFileSystem() : nullptr;
    if (memory && memory->HandlesPath(path.c_str()))
    {
        m_File = std::make_unique<File>();
        if (m_File->Open(path, kFileModeWrite))
            return true;
        // Dropped so that IsOpen, which tests only the pointer, answers false after a failed open.
        m_File.reset();
        return false;
    }
    const std::string native = GetFileSystem() ? GetFileSystem()->ToAbsolute(path.c_str()) : path;
    // O_CLOEXEC keeps the descriptor out of programs started by exec, where an inherited copy
    // would keep the lock alive.
    m_Descriptor = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_Descriptor < 0)
        return false;
    ::flock(m_Descriptor, LOCK_EX | LOCK_NB);
    return true;
}

void CacheLockFile::Close()
{
    if (m_File)
    {
        m_File->Close();
        m_File.reset();
    }
    // Zero is a valid descriptor; only -1 means none.
    if (m_Descriptor >= 0)
    {
        ::close(m_Descriptor);
        m_Descriptor = -1;
    }
}

bool CacheLockFile::IsOpen() const
{
    return m_File != nullptr || m_Descriptor >= 0;
}
