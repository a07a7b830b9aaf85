/*
 * Maps local files read-only: Map asks the local handler for the on-disk path, checks the opened
 * file and keeps the mapping, which the destructor releases.
 */
#include "Runtime/Files/Local/MappedFile.h"

#include "Runtime/Files/Local/LocalFileSystemPosix.h"
#include "Runtime/Files/VFS/FileSystem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The operating-system path of a file the local handler serves, else empty.
std::string LocalNativePath(const std::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return std::string();
    LocalFileSystemPosix* local = fileSystem->GetLocalFileSystem();
    FileEntry entry(path);
    // Another handler's path has no local file to open; Map takes the empty text as a refusal.
    if (entry.accessorHandler != local)
        return std::string();
    return local->ToAbsolute(entry.GetPath());
}
}

MappedFile::~MappedFile()
{
    if (m_Bytes != nullptr)
        ::munmap(m_Bytes, m_Size);
}

bool MappedFile::Map(const std::string& path, size_t size)
{
    // A second mapping would overwrite the address of the first, which could then never be
    // released. mmap rejects a length of zero.
    if (m_Bytes != nullptr || size == 0)
        return false;
    const std::string native = LocalNativePath(path);
    if (native.empty())
        return false;
    const int descriptor = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    void* bytes = MAP_FAILED;
    // Checks the opened file, not the path, which might name another file by now. With 100 bytes
    // on disk, a size of 101 is refused.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) >= size)
        bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    ::close(descriptor); // the mapping keeps the file
    if (bytes == MAP_FAILED)
        return false;
    m_Bytes = static_cast<uint8_t*>(bytes);
    m_Size = size;
    return true;
}
