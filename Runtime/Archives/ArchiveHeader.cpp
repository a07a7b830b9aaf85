/*
 * Parses the header of a streamed archive from the bytes received so far, starting again at the
 * first byte on each call because no position is kept between calls. Each read either succeeds and
 * advances, or fails and leaves the position alone; a failed read asks for more bytes, while a
 * broken rule makes the header invalid. The fields are filled as they are read, so only the read
 * flag, set last, tells that they are complete.
 */
#include "Runtime/Archives/ArchiveHeader.h"

#include <algorithm>
#include <cstring>

bool BigEndianReader::ReadU32(uint32_t& value)
{
    if (Remaining() < 4)
        return false;
    value = (uint32_t(m_Position[0]) << 24) | (uint32_t(m_Position[1]) << 16) | (uint32_t(m_Position[2]) << 8) |
            uint32_t(m_Position[3]);
    m_Position += 4;
    return true;
}

bool BigEndianReader::ReadText(std::string& text)
{
    const void* zero = std::memchr(m_Position, 0, Remaining());
    if (!zero)
        return false;
    const uint8_t* stop = static_cast<const uint8_t*>(zero);
    text.assign(reinterpret_cast<const char*>(m_Position), static_cast<size_t>(stop - m_Position));
    m_Position = stop + 1;
    return true;
}

bool BigEndianReader::Skip(size_t count)
{
    if (Remaining() < count)
        return false;
    m_Position += count;
    return true;
}

ArchiveHeaderResult ParseArchiveHeader(ArchiveHeader& header, const uint8_t* begin, const uint8_t* end)
{
    BigEndianReader reader(begin, end);
    std::string signature;
    if (!reader.ReadText(signature))
        return kArchiveHeaderNeedMore;
    if (signature != "KyvexWeb" && signature != "KyvexRaw")
        return kArchiveHeaderInvalid;
    header.compressed = signature == "KyvexWeb";

    if (!reader.ReadU32(header.version) || !reader.ReadText(header.firstText) ||
        !reader.ReadText(header.secondText) || !reader.ReadU32(header.extraValue) ||
        !reader.ReadU32(header.headerSize))
        return kArchiveHeaderNeedMore;
    const size_t available = static_cast<size_t>(end - begin);
    if (header.headerSize > available)
        return kArchiveHeaderNeedMore;

    uint32_t levelCount = 0;
    if (!reader.ReadU32(header.levelsNeeded) || !reader.ReadU32(levelCount))
        return kArchiveHeaderNeedMore;
    if (header.levelsNeeded > levelCount)
        return kArchiveHeaderInvalid;
    // Every field lies before the payload, which the bytes already reach:
    // a table that would run past the header's end is not an archive.
    const size_t fieldsEnd = static_cast<size_t>(reader.Position() - begin);
    // The product is 64-bit because a count of 0x20000000 times 8 would wrap to 0 in 32 bits. With
    // the fields ending at 44 and a header size of 64, 20 bytes remain: 2 levels (16 bytes) pass,
    // 3 (24) do not. The min keeps the subtraction from wrapping when the fields already pass the
    // header size.
    if (uint64_t(levelCount) * 8 > uint64_t(header.headerSize) - std::min<uint64_t>(fieldsEnd, header.headerSize))
        return kArchiveHeaderInvalid;
    header.levels.assign(levelCount, ArchiveLevel{});
    for (ArchiveLevel& level : header.levels)
        if (!reader.ReadU32(level.firstValue) || !reader.ReadU32(level.payloadEnd))
            return kArchiveHeaderNeedMore;

    header.completeFileSize = 0;
    if (header.version >= 2 && !reader.ReadU32(header.completeFileSize))
        return kArchiveHeaderNeedMore;
    if (header.version >= 3 && !reader.Skip(4))
        return kArchiveHeaderNeedMore;
    // The optional fields count too: after 44 + 16 bytes, version 2 ends at 64 and fits, version 3
    // ends at 68 and is refused.
    if (static_cast<size_t>(reader.Position() - begin) > header.headerSize)
        return kArchiveHeaderInvalid;
    header.read = true;
    return kArchiveHeaderRead;
}
