/*
 * Parses an archive's directory from payload pieces of any size, where a field or a name may be
 * cut at any byte. Read runs a small state machine: the count, then for each entry a name and an
 * offset with a size, with m_CountRead and m_NameRead choosing the next step. Whatever a piece
 * leaves unfinished waits in m_Field or m_Name. Entries reach the stream only after the whole
 * directory has passed its checks, so a refused one publishes nothing.
 */
#include "Runtime/Archives/ArchiveDirectoryReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Archives/ArchiveLimits.h"

namespace
{
    const char kCantReadDirectory[] = "Invalid Kyvex Web File (Can't read Directory).";

    // Smallest directory entry: an empty name's zero byte, offset and size.
    constexpr uint64_t kMinimumEntryBytes = 9;
    constexpr size_t kCountBytes = 4;
    constexpr size_t kPlaceBytes = 8; // offset and size
    // Longest stored entry name: a path inside a bundle, never near this.
    constexpr size_t kMaxNameBytes = 4096;

    bool IsReservedName(const std::string& name)
    {
        // ArchiveFileWriter keeps its own __lock file in the folder the entries go to. The prefix
        // test also refuses a name such as "..a".
        return name.empty() || name.compare(0, 2, "..") == 0 || name == "__info" || name == "__lock";
    }
}

ArchiveDirectoryResult ArchiveDirectoryReader::Read(FileStream& stream, const uint8_t* bytes, size_t length,
                                                    uint64_t payloadSize)
{
    size_t offset = 0;
    // Testing IsComplete before each step stops at the directory's last byte, which leaves file
    // data in the same piece unread; a count of 0 is complete after 4 bytes. Each step uses at
    // least one byte, so the loop ends.
    while (m_Result == kArchiveDirectoryIncomplete && !IsComplete() && offset < length)
    {
        const uint8_t* next = bytes + offset;
        const size_t left = length - offset;
        size_t used;
        if (!m_CountRead)
            used = ReadCount(stream, next, left, payloadSize);
        else if (!m_NameRead)
            used = ReadName(stream, next, left);
        else
            used = ReadPlace(stream, next, left, payloadSize);
        offset += used;
        m_DirectoryBytes += used;
    }
    if (m_Result == kArchiveDirectoryIncomplete && IsComplete())
        Complete(stream);
    if (m_Result == kArchiveDirectoryIncomplete)
        stream.SetError(kCantReadDirectory);
    return m_Result;
}

bool ArchiveDirectoryReader::CollectField(const uint8_t* bytes, size_t length, size_t size, size_t& used)
{
    // Takes no more than the field still lacks: 8 bytes arriving as 3 and 5 fill it in two calls.
    // The fill then returns to 0 for the next field, while the bytes stay in m_Field for
    // FieldValue.
    used = std::min(length, size - m_FieldFill);
    std::memcpy(m_Field + m_FieldFill, bytes, used);
    m_FieldFill += used;
    if (m_FieldFill < size)
        return false;
    m_FieldFill = 0;
    return true;
}

uint32_t ArchiveDirectoryReader::FieldValue(size_t at) const
{
    return (uint32_t(m_Field[at]) << 24) | (uint32_t(m_Field[at + 1]) << 16) | (uint32_t(m_Field[at + 2]) << 8) |
           uint32_t(m_Field[at + 3]);
}

void ArchiveDirectoryReader::Refuse(FileStream& stream, const std::string& text)
{
    stream.SetError(text);
    m_Result = kArchiveDirectoryInvalid;
}

size_t ArchiveDirectoryReader::ReadCount(FileStream& stream, const uint8_t* bytes, size_t length, uint64_t payloadSize)
{
    size_t used = 0;
    if (!CollectField(bytes, length, kCountBytes, used))
        return used;
    m_Count = FieldValue(0);
    m_CountRead = true;
    const uint64_t maxEntries = GetStreamedArchiveLimits().maxEntries;
    // Both tests come before reserve, so a false count cannot ask for a huge block. Three entries
    // need at least 4 + 3 * 9 = 31 bytes; the 64-bit constant keeps the product from overflowing.
    if (kCountBytes + m_Count * kMinimumEntryBytes > payloadSize)
        Refuse(stream, FormatArchiveText("Invalid Kyvex Web File (Directory of %u entries exceeds the payload).", m_Count));
    else if (m_Count > maxEntries)
        Refuse(stream, FormatArchiveText("Invalid Kyvex Web File (Directory of %u entries exceeds the limit of %llu).",
                                         m_Count, static_cast<unsigned long long>(maxEntries)));
    else
        m_Entries.reserve(m_Count);
    return used;
}

size_t ArchiveDirectoryReader::ReadName(FileStream& stream, const uint8_t* bytes, size_t length)
{
    const void* zero = std::memchr(bytes, 0, length);
    const size_t textLength = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes) : length;
    if (m_Name.size() + textLength > kMaxNameBytes)
    {
        Refuse(stream, FormatArchiveText("Invalid Kyvex Web File (Entry name longer than %zu bytes).", kMaxNameBytes));
        return length;
    }
    m_Name.append(reinterpret_cast<const char*>(bytes), textLength);
    if (!zero)
        return length;
    m_NameRead = true;
    const std::string name = NormalizeArchiveEntryName(m_Name);
    // The normalised name is tested, so two spellings that normalise alike count as one entry.
    // After a refusal no entry is pushed, and Read stops before ReadPlace could use
    // m_Entries.back().
    if (IsReservedName(name))
        Refuse(stream, FormatArchiveText("Invalid Kyvex Web File (Bad entry name '%s').", m_Name.c_str()));
    else if (!m_Names.insert(name).second)
        Refuse(stream, FormatArchiveText("Invalid Kyvex Web File (Entry '%s' appears twice).", name.c_str()));
    else
    {
        FileStreamEntry entry;
        entry.name = name;
        m_Entries.push_back(std::move(entry));
    }
    return textLength + 1;
}

// Files are written as their bytes pass by, so each must start after the
// directory and after the file before it, and end within the payload. The
// first file's start is checked against the directory's end once that is known.
size_t ArchiveDirectoryReader::ReadPlace(FileStream& stream, const uint8_t* bytes, size_t length, uint64_t payloadSize)
{
    size_t used = 0;
    if (!CollectField(bytes, length, kPlaceBytes, used))
        return used;
    FileStreamEntry& entry = m_Entries.back();
    entry.start = FieldValue(0);
    entry.end = entry.start + FieldValue(4);
    const bool first = m_Entries.size() == 1;
    // With a previous end of 150, a start of 150 is accepted and 149 refused.
    if ((!first && entry.start < m_PreviousEnd) || entry.end > payloadSize)
        Refuse(stream, FormatArchiveText("Invalid Kyvex Web File (Entry '%s' lies outside its place in the payload).",
                                         entry.name.c_str()));
    m_PreviousEnd = entry.end;
    m_Name.clear();
    m_NameRead = false;
    return used;
}

void ArchiveDirectoryReader::Complete(FileStream& stream)
{
    // Checking the first entry is enough, as ReadPlace made every later one start at or after the
    // end before it.
    if (!m_Entries.empty() && m_Entries.front().start < m_DirectoryBytes)
    {
        Refuse(stream, FormatArchiveText("Invalid Kyvex Web File (Entry '%s' lies outside its place in the payload).",
                                         m_Entries.front().name.c_str()));
        return;
    }
    m_Result = kArchiveDirectoryRead;
    std::lock_guard lock(stream.entriesMutex);
    stream.entries.clear();
    for (const FileStreamEntry& entry : m_Entries)
        stream.AddEntry(entry.name, entry.start, entry.end);
    // IsComplete can turn false once the entries are gone, but Read looks at m_Result first and
    // does not parse again.
    m_Entries = std::vector<FileStreamEntry>();
    m_Names = std::unordered_set<std::string>();
}
