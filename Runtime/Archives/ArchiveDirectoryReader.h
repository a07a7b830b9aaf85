#pragma once
// ArchiveDirectoryReader: reads the directory at the start of a streamed
// archive's payload as the payload arrives, piece by piece. Each byte is
// looked at once, whatever the pieces' sizes, so a directory that arrives
// over many decoded blocks costs no more than one that arrives at once.
// The rules are those of ParseArchiveDirectory (FileStream.h); besides, a
// directory of more entries than StreamedArchiveLimits::maxEntries is
// refused as soon as its count is read, and an entry name longer than
// 4096 bytes as soon as it passes that length.
//
// Threading: used by one thread (the stream's driving thread).
// Ownership: keeps the entries read so far and the field being read; hands
// the entries to the stream once the directory is complete.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "Runtime/Archives/FileStream.h"

class ArchiveDirectoryReader
{
public:
    // Reads the next payload bytes (those after the ones given before);
    // bytes after the directory's end are left alone. Once the answer is
    // read or invalid it stays so. While incomplete, the stream's error
    // text is "Invalid Kyvex Web File (Can't read Directory).".
    ArchiveDirectoryResult Read(FileStream& stream, const uint8_t* bytes, size_t length, uint64_t payloadSize);

private:
    // Each returns the bytes it used.
    size_t ReadCount(FileStream& stream, const uint8_t* bytes, size_t length, uint64_t payloadSize);
    size_t ReadName(FileStream& stream, const uint8_t* bytes, size_t length);
    size_t ReadPlace(FileStream& stream, const uint8_t* bytes, size_t length, uint64_t payloadSize);
    // Collects a fixed-size big-endian field; true once its bytes are all there.
    bool CollectField(const uint8_t* bytes, size_t length, size_t size, size_t& used);
    uint32_t FieldValue(size_t at) const;
    void Refuse(FileStream& stream, const std::string& text);
    bool IsComplete() const { return m_CountRead && !m_NameRead && m_Entries.size() == m_Count; }
    void Complete(FileStream& stream);

    ArchiveDirectoryResult m_Result = kArchiveDirectoryIncomplete;
    bool m_CountRead = false;
    uint32_t m_Count = 0;
    uint64_t m_DirectoryBytes = 0;   // payload bytes of the directory read so far
    bool m_NameRead = false;         // the current entry's name is complete; its offset and size come next
    std::string m_Name;              // the current entry's name as stored
    uint8_t m_Field[8] = {};         // the fixed-size field being collected
    size_t m_FieldFill = 0;
    uint64_t m_PreviousEnd = 0;      // end of the last entry read
    std::vector<FileStreamEntry> m_Entries;
    std::unordered_set<std::string> m_Names;
};
