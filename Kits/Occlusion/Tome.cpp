/*
 * Turns a tome description into bytes and such bytes back into a Tome. Both directions share one
 * layout of 32-bit words: header, cells, objects, gates, then a checksum of all that precedes it.
 * BuildTome answers an empty vector for input the layout can't hold; LoadTome checks the counts,
 * size and checksum before decoding, then each record, and answers null on failure. The two must
 * change together, along with the word counts that ExpectedSize uses.
 */
#include "Kits/Occlusion/Tome.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kocc
{
namespace
{
constexpr uint32_t kHeaderWords = 8;
constexpr uint32_t kCellWords = 6;
// One word of ID, six of bounds and two of cell mask. A gate also comes to nine, with two cell
// indices in place of the mask.
constexpr uint32_t kObjectWords = 9;
constexpr uint32_t kGateWords = 9;

class Writer
{
public:
    void Word(uint32_t value)
    {
        // Low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void Float(float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        Word(word);
    }
    void Bounds(const Box& box)
    {
        for (float v : box.center)
            Float(v);
        for (float v : box.extent)
            Float(v);
    }
    std::vector<uint8_t> bytes;
};

class Reader
{
public:
    // Keeps a reference, so the vector must outlive the Reader. Word does no range check: the
    // caller must first know that the bytes hold all the words it will read.
    explicit Reader(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<uint32_t>(m_Bytes[m_Offset + i]) << (8 * i);
        m_Offset += 4;
        return value;
    }
    float Float()
    {
        const uint32_t word = Word();
        float value;
        std::memcpy(&value, &word, 4);
        return value;
    }
    // Reads all six floats before judging them, so the offset ends up right even after a bad box.
    // An extent of zero is accepted.
    bool Bounds(Box& box)
    {
        for (float& v : box.center)
            v = Float();
        for (float& v : box.extent)
            v = Float();
        for (int a = 0; a < 3; ++a)
            if (!std::isfinite(box.center[a]) || !std::isfinite(box.extent[a]) || box.extent[a] < 0.0f)
                return false;
        return true;
    }

private:
    const std::vector<uint8_t>& m_Bytes;
    size_t m_Offset = 0;
};

// Computed in 64 bits so that large counts don't wrap round to a small size. Two cells, four
// objects and one gate take 4 * (8 + 12 + 36 + 9 + 1) = 264 bytes; the final 1 is the checksum.
uint64_t ExpectedSize(uint64_t cells, uint64_t objects, uint64_t gates)
{
    return 4 * (kHeaderWords + kCellWords * cells + kObjectWords * objects + kGateWords * gates + 1);
}

bool CellsValid(const Gate& gate, size_t cellCount)
{
    return gate.cells[0] < cellCount && gate.cells[1] < cellCount;
}
} // namespace

// The common reflected CRC-32, bit by bit. `0u - (crc & 1u)` is all ones when the low bit is set
// and zero otherwise, so it applies the polynomial without a branch. Empty input gives 0.
uint32_t Crc32(const uint8_t* bytes, size_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<uint8_t> BuildTome(const TomeDescription& description)
{
    const size_t cellCount = description.cells.size();
    if (cellCount > static_cast<size_t>(kMaxCells) || description.objects.size() > kMaxObjects ||
        description.gates.size() > kMaxGates)
        return {};
    // ReachCells shifts by these indices, so a gate must name cells that exist.
    for (const Gate& gate : description.gates)
        if (!CellsValid(gate, cellCount))
            return {};
    // A bit at or above cellCount names no cell: with 2 cells, mask 4 leaves 1 after the shift and
    // is refused. With 64 cells every bit is valid, and a shift by 64 would be undefined.
    for (const Object& object : description.objects)
        if (cellCount < 64 && (object.cellMask >> cellCount) != 0)
            return {};
    Writer out;
    out.Word(kTomeMagic);
    out.Word(kTomeVersion);
    out.Word(kStatusOk);
    out.Word(description.flags);
    out.Word(static_cast<uint32_t>(ExpectedSize(cellCount, description.objects.size(), description.gates.size())));
    out.Word(static_cast<uint32_t>(cellCount));
    out.Word(static_cast<uint32_t>(description.objects.size()));
    out.Word(static_cast<uint32_t>(description.gates.size()));
    for (const Box& cell : description.cells)
        out.Bounds(cell);
    for (const Object& object : description.objects)
    {
        out.Word(static_cast<uint32_t>(object.userID));
        out.Bounds(object.bounds);
        out.Word(static_cast<uint32_t>(object.cellMask));
        out.Word(static_cast<uint32_t>(object.cellMask >> 32));
    }
    for (const Gate& gate : description.gates)
    {
        out.Word(static_cast<uint32_t>(gate.userID));
        out.Bounds(gate.bounds);
        out.Word(gate.cells[0]);
        out.Word(gate.cells[1]);
    }
    // The checksum is computed before Word appends it, so it doesn't cover itself.
    out.Word(Crc32(out.bytes.data(), out.bytes.size()));
    return out.bytes;
}

Tome* LoadTome(InputStream& stream, uint32_t size)
{
    // Room for the header and checksum at least, 36 bytes; it also keeps the subtractions from
    // `size` below from wrapping.
    if (size < 4 * (kHeaderWords + 1))
        return nullptr;
    // The header first: its counts must give exactly `size` before the
    // rest is read into memory.
    std::vector<uint8_t> bytes(4 * kHeaderWords);
    if (stream.Read(bytes.data(), 4 * kHeaderWords) != 4 * kHeaderWords)
        return nullptr;
    Reader header(bytes);
    const uint32_t magic = header.Word(), version = header.Word(), status = header.Word(), flags = header.Word();
    const uint32_t byteSize = header.Word(), cellCount = header.Word(), objectCount = header.Word(),
                   gateCount = header.Word();
    if (magic != kTomeMagic || version != kTomeVersion || status != kStatusOk || byteSize != size ||
        cellCount > static_cast<uint32_t>(kMaxCells) || objectCount > kMaxObjects || gateCount > kMaxGates ||
        ExpectedSize(cellCount, objectCount, gateCount) != size)
        return nullptr;
    // Growing the vector keeps the header bytes, which the checksum covers too.
    bytes.resize(size);
    const uint32_t rest = size - 4 * kHeaderWords;
    if (stream.Read(bytes.data() + 4 * kHeaderWords, rest) != rest)
        return nullptr;
    Reader body(bytes);
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= static_cast<uint32_t>(bytes[size - 4 + static_cast<uint32_t>(i)]) << (8 * i);
    if (Crc32(bytes.data(), size - 4) != stored)
        return nullptr;
    // `body` starts at the first byte, so the header's words are read past to reach the cells.
    for (uint32_t i = 0; i < kHeaderWords; ++i)
        body.Word();
    Tome* tome = new Tome;
    tome->flags = flags;
    tome->cells.resize(cellCount);
    tome->objects.resize(objectCount);
    tome->gates.resize(gateCount);
    bool valid = true;
    // Bounds stands left of && so that it runs even after a failure; the other way round, one bad
    // box would stop the reads and later fields would come from the wrong words.
    for (Box& cell : tome->cells)
        valid = body.Bounds(cell) && valid;
    for (Object& object : tome->objects)
    {
        object.userID = static_cast<int32_t>(body.Word());
        valid = body.Bounds(object.bounds) && valid;
        object.cellMask = body.Word();
        object.cellMask |= static_cast<uint64_t>(body.Word()) << 32;
        valid = valid && (cellCount >= 64 || (object.cellMask >> cellCount) == 0);
    }
    for (Gate& gate : tome->gates)
    {
        gate.userID = static_cast<int32_t>(body.Word());
        valid = body.Bounds(gate.bounds) && valid;
        gate.cells[0] = body.Word();
        gate.cells[1] = body.Word();
        valid = valid && CellsValid(gate, cellCount);
    }
    if (!valid)
    {
        delete tome;
        return nullptr;
    }
    // Moved only once decoding is done, because `body` reads from this vector.
    tome->bytes = std::move(bytes);
    tome->status = kStatusOk;
    return tome;
}

// Null is fine, as deleting a null pointer does nothing.
void FreeTome(Tome* tome)
{
    delete tome;
}
// Near the end it gives fewer bytes than asked, which LoadTome detects by comparing the count. A
// null destination skips the bytes without copying them.
uint32_t MemoryStream::Read(void* destination, uint32_t count)
{
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, m_Size - m_Offset));
    if (destination != nullptr && n != 0)
        std::memcpy(destination, m_Bytes + m_Offset, n);
    m_Offset += n;
    return n;
}
} // namespace kocc
