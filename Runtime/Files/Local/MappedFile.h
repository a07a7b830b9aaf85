#pragma once
// MappedFile: a read-only view of a whole local file in the address space, so
// that a reader can parse the bytes where they lie instead of copying them
// block by block through a read thread. Only files the local handler serves
// are mapped; memory, archive and other handlers' paths are not.
//
// The view stays valid while the object lives, even when the file is removed
// or replaced on disk meanwhile. Shortening the file while it is mapped is not
// supported: a read of a page past the new end stops the process, as it does
// for every mapped file. Map refuses a file that is already shorter than the
// caller expects.
// Threading: Map and destruction by the owner; the bytes may be read from any
// thread in between. Owns the mapping.

#include <cstddef>
#include <cstdint>
#include <string>

class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the first size bytes (size > 0) of the local file at path; false,
    // with nothing mapped, when the path is not a local file, cannot be
    // opened, or holds fewer bytes.
    bool Map(const std::string& path, size_t size);

    const uint8_t* Bytes() const { return m_Bytes; } // null when nothing is mapped
    size_t Size() const { return m_Size; }

private:
    uint8_t* m_Bytes = nullptr;
    size_t m_Size = 0;
};
