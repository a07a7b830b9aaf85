#pragma once
// Precomputed visibility of a scene as cells (view volumes, boxes) joined by
// gates (portals, boxes between two cells), and the static objects with the
// cells they lie in. Nothing occludes but the cell structure: an object in
// cells that the camera's cell cannot reach through open gates in view is
// hidden; every other object is culled by the frustum alone.
//
// Tome bytes (little-endian, 4-byte fields):
//   header: magic "KOCT", version 1, status, flags, byte size (the whole
//           tome, checksum included), cell count, object count, gate count;
//   cells:   centre xyz, half size xyz (floats; boxes are stored so);
//   objects: user ID (signed), box, cell mask (64 bits,
//            low word first; bit c: the object lies in cell c; 0: in none);
//   gates:   user ID (signed), box, cell a, cell b;
//   CRC-32 (the common reflected polynomial 0xEDB88320) of all bytes before it.
// Every count, cell index and the size are checked on load; anything else
// (other tools' data, truncation, damage) does not load.
//
// Ownership: LoadTome copies the bytes; the tome is freed with FreeTome.
// Threading: a loaded tome is read-only and may be queried from any thread.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kocc
{
constexpr uint32_t kTomeMagic = 0x54434F4Bu; // "KOCT"
constexpr uint32_t kTomeVersion = 1;
constexpr int kMaxCells = 64;
constexpr uint32_t kMaxObjects = 1u << 24;
constexpr uint32_t kMaxGates = 1u << 16;

// Tome flags.
constexpr uint32_t kTomeFailQueries = 1u; // every query fails (tests of the frustum fallback)

// Query statuses.
constexpr int kStatusOk = 0;
constexpr int kStatusInvalid = 1;     // the tome cannot be used
constexpr int kStatusQueryFailed = 5; // the query gave no result

struct Box
{
    float center[3] = {0, 0, 0};
    float extent[3] = {0, 0, 0}; // half sizes, >= 0
};

struct Object
{
    int32_t userID = -1;
    Box bounds;
    uint64_t cellMask = 0;
};

struct Gate
{
    int32_t userID = -1;
    Box bounds;
    uint32_t cells[2] = {0, 0};
};

struct Tome
{
    int status = kStatusInvalid;
    uint32_t flags = 0;
    std::vector<Box> cells;
    std::vector<Object> objects;
    std::vector<Gate> gates;
    std::vector<uint8_t> bytes; // the tome as loaded, written back unchanged
};

// What a builder hands over; cell indices below the cell count.
struct TomeDescription
{
    std::vector<Box> cells;
    std::vector<Object> objects;
    std::vector<Gate> gates;
    uint32_t flags = 0;
};

// The tome's bytes; empty when the description breaks a limit above.
std::vector<uint8_t> BuildTome(const TomeDescription& description);

// Reads bytes through a source that answers how many it copied (a null
// destination skips), so the loader never reads past what the source holds.
class InputStream
{
public:
    virtual uint32_t Read(void* destination, uint32_t count) = 0;

protected:
    ~InputStream() = default;
};

// A stream over bytes in memory (not copied: they must outlive the stream).
class MemoryStream final : public InputStream
{
public:
    MemoryStream(const uint8_t* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    uint32_t Read(void* destination, uint32_t count) override;

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    size_t m_Offset = 0;
};

// A loaded tome (status kStatusOk), or null for bytes this format rejects.
Tome* LoadTome(InputStream& stream, uint32_t size);
void FreeTome(Tome* tome); // null is ignored

uint32_t Crc32(const uint8_t* bytes, size_t count);
} // namespace kocc
