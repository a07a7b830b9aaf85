#pragma once
// The header of a streamed bundle archive: a signature ("KyvexWeb": the
// payload is one LZMA stream; "KyvexRaw": the payload is stored), a version,
// two texts and a value the reader keeps but does not use, the payload's
// offset, and the level table that says how much payload must have arrived
// before the archive is ready. Integers are big-endian u32, texts end with a
// zero byte.
//
// Pure parsing over a byte range; safe on any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ArchiveLevel
{
    uint32_t firstValue = 0; // kept, not used by the reader
    uint32_t payloadEnd = 0; // payload (decoded) offset at which the level is complete
};

struct ArchiveHeader
{
    bool read = false;
    bool compressed = false;
    uint32_t version = 0;
    std::string firstText;
    std::string secondText;
    uint32_t extraValue = 0;
    uint32_t headerSize = 0;        // file offset of the payload
    uint32_t levelsNeeded = 0;      // at most levels.size()
    std::vector<ArchiveLevel> levels;
    uint32_t completeFileSize = 0;  // version 2 and above; 0 for version 1
};

enum ArchiveHeaderResult
{
    kArchiveHeaderRead = 0,
    kArchiveHeaderNeedMore = 1,
    kArchiveHeaderInvalid = 2,
};

// Reads from `begin` and never past `end`. A level table that cannot fit in
// the bytes still to come before the payload is never allocated.
ArchiveHeaderResult ParseArchiveHeader(ArchiveHeader& header, const uint8_t* begin, const uint8_t* end);

// Big-endian reader over a byte range that fails softly at the end.
class BigEndianReader
{
public:
    BigEndianReader(const uint8_t* begin, const uint8_t* end) : m_Position(begin), m_End(end) {}
    bool ReadU32(uint32_t& value);
    // A text up to its zero byte (consumed); false when no zero byte comes.
    bool ReadText(std::string& text);
    bool Skip(size_t count);
    size_t Remaining() const { return static_cast<size_t>(m_End - m_Position); }
    const uint8_t* Position() const { return m_Position; }

private:
    const uint8_t* m_Position;
    const uint8_t* m_End;
};
