/*
 * Reads and writes the binary file that holds the target images. ParseDataSetData checks the
 * magic, then the checksum, and only then reads the header and lets ReadImage take one image after
 * another through a ByteReader. Each failure returns false with a reason and leaves the caller's
 * list empty. FormatDataSetData writes the same layout, so the two must change together.
 */
#include "Kits/Tracking/DataSets/DataSetData.h"

#include <array>
#include <cstring>
#include <set>

namespace tracking
{
namespace
{
constexpr char kMagic[8] = {'K', 'Y', 'V', 'X', 'T', 'G', 'T', '1'};
constexpr std::uint32_t kVersion = 1;

// Table-driven CRC-32, low bit first. The table is built on the first call and kept; each entry is
// the effect of one byte value, so the loop handles a byte per step instead of a bit.
std::uint32_t Crc32(const std::uint8_t* data, size_t size)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Bounds-checked little-endian reader over the file's bytes.
class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    size_t Remaining() const { return m_Size - m_Pos; }

    bool Read(void* out, size_t n)
    {
        // Compared with what remains rather than as m_Pos + n, which could wrap for a huge n. A
        // refused read moves nothing.
        if (n > Remaining())
            return false;
        std::memcpy(out, m_Data + m_Pos, n);
        m_Pos += n;
        return true;
    }

    template <typename T>
    bool ReadLE(T* value)
    {
        std::uint8_t raw[sizeof(T)];
        if (!Read(raw, sizeof(T)))
            return false;
        T v = 0;
        // The lowest byte comes first whatever the machine's own order: bytes 01 02 read as a
        // 16-bit value give 1 + (2 << 8) = 513.
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<T>(raw[i]) << (8 * i);
        *value = v;
        return true;
    }

private:
    const std::uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
};

// The type of the value sets the width of the field in the file, which is why callers cast sizes
// to the exact type.
template <typename T>
void WriteLE(std::vector<std::uint8_t>& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool Fail(const std::string& what, std::string* error)
{
    *error = what;
    return false;
}

bool ReadImage(ByteReader& reader, TargetImage* image, std::string* error)
{
    std::uint16_t nameLength = 0;
    // The length is held against the bytes left before the resize, so the Read of the name below
    // cannot fail.
    if (!reader.ReadLE(&nameLength) || nameLength == 0 || nameLength > 255 || nameLength > reader.Remaining())
        return Fail("bad or truncated target name", error);
    image->name.resize(nameLength);
    reader.Read(image->name.data(), nameLength);
    std::uint32_t width = 0, height = 0;
    if (!reader.ReadLE(&width) || !reader.ReadLE(&height))
        return Fail("truncated image size of target '" + image->name + "'", error);
    // These limits also make the later casts to int lossless and keep the pixel count at or below
    // 4096 * 4096 = 16777216.
    if (width < kMinImageSide || height < kMinImageSide || width > kMaxImageSide || height > kMaxImageSide)
        return Fail("image of target '" + image->name + "' has an unsupported size " + std::to_string(width) + "x" +
                        std::to_string(height),
                    error);
    std::uint64_t pixelBytes = std::uint64_t(width) * height;
    // Checked before the resize, so a false size in a short file cannot cause a large allocation.
    if (pixelBytes > reader.Remaining())
        return Fail("truncated image of target '" + image->name + "'", error);
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->pixels.resize(pixelBytes);
    reader.Read(image->pixels.data(), pixelBytes);
    return true;
}
}  // namespace

bool ParseDataSetData(const std::vector<std::uint8_t>& bytes, std::vector<TargetImage>* images, std::string* error)
{
    images->clear();
    constexpr size_t kHeaderBytes = sizeof(kMagic) + 8;
    // The smallest size let through is 16 header bytes plus 4 of checksum. That keeps the
    // subtraction below from wrapping and lets the reads of checksum, version and count go
    // unchecked.
    if (bytes.size() < kHeaderBytes + 4 || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return Fail("not a target data file (bad magic or too short)", error);
    size_t body = bytes.size() - 4;
    ByteReader trailer(bytes.data() + body, 4);
    std::uint32_t storedCrc = 0;
    trailer.ReadLE(&storedCrc);
    if (storedCrc != Crc32(bytes.data(), body))
        return Fail("checksum mismatch (the file is truncated or damaged)", error);

    // Starts after the magic and stops before the checksum, so Remaining() reaches 0 exactly when
    // the last image ends.
    ByteReader reader(bytes.data() + sizeof(kMagic), body - sizeof(kMagic));
    std::uint32_t version = 0, count = 0;
    reader.ReadLE(&version);
    reader.ReadLE(&count);
    if (version != kVersion)
        return Fail("unsupported data file version " + std::to_string(version), error);
    if (count == 0 || count > kMaxTargets)
        return Fail("bad target count " + std::to_string(count), error);
    std::set<std::string> names;
    // Images gather here and are handed over only when the whole file has passed.
    std::vector<TargetImage> read;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        TargetImage image;
        if (!ReadImage(reader, &image, error))
            return false;
        // Names are the key of an image, so a second one of the same name is refused.
        if (!names.insert(image.name).second)
            return Fail("duplicate target '" + image.name + "'", error);
        read.push_back(std::move(image));
    }
    if (reader.Remaining() != 0)
        return Fail("unexpected bytes after the last target", error);
    images->swap(read);
    return true;
}

// Applies no limits of its own: an empty list, a repeated name, or a name or size out of range
// yields a file that ParseDataSetData refuses. The pixels must number width * height, since no
// pixel count is written.
std::vector<std::uint8_t> FormatDataSetData(const std::vector<TargetImage>& images)
{
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof(kMagic));
    WriteLE(out, kVersion);
    WriteLE(out, static_cast<std::uint32_t>(images.size()));
    for (const TargetImage& image : images)
    {
        WriteLE(out, static_cast<std::uint16_t>(image.name.size()));
        out.insert(out.end(), image.name.begin(), image.name.end());
        WriteLE(out, static_cast<std::uint32_t>(image.width));
        WriteLE(out, static_cast<std::uint32_t>(image.height));
        out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    }
    // The checksum is computed before WriteLE appends it, so it covers all bytes but its own.
    WriteLE(out, Crc32(out.data(), out.size()));
    return out;
}
}  // namespace tracking
