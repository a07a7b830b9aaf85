/*
 * Copies, converts and scales images row by row. BlitPixels is the general entry: equal layouts
 * without scaling are copied, float or half layouts take the float path, and other scaling picks
 * one working layout, converts source rows into it where needed, runs a row scaler, then converts
 * the result out where needed. Positions on both axes are 16.16 fixed point, advanced by a
 * constant step and clamped to the last source row or column. Integer scaling finds its converters
 * and scaler before it writes the first row.
 */
#include "Runtime/Image/PixelBlitter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Image/PixelLayout.h"

namespace
{
const char* const kFloatDifferentFormats = "Bilinear floating-point blitter is not supported for different pixel formats";
const char* const kFloatOnlyRGBA = "Bilinear floating-point blitter is only supported for RGBA float formats";

// The high 16 bits of x are the column. The clamp keeps positions that step past the end on the
// last pixel.
int64_t SourceColumn(uint32_t x, int64_t sourceWidth)
{
    return std::min<int64_t>(x >> 16, sourceWidth - 1);
}

// Moves whole pixels without looking at channels, so one instance serves every layout of that byte
// size.
template <int Bytes>
void NearestRow(const BlitterRowJob& job)
{
    const uint8_t* row = static_cast<const uint8_t*>(job.source);
    uint8_t* out = static_cast<uint8_t*>(job.destination);
    uint32_t x = job.x;
    for (int64_t i = 0; i < job.count; ++i, x += job.xStep)
        std::memcpy(out + i * Bytes, row + SourceColumn(x, job.sourceWidth) * Bytes, Bytes);
}

// Per-channel bilinear blend with WeightBits of fraction on each axis:
// h = (a(1-fx) + b fx) >> bits per row, out = (h0(1-fy) + h1 fy) >> bits.
template <int L, int Bytes, int WeightBits>
void BilinearRow(const BlitterRowJob& job)
{
    constexpr uint32_t kOne = 1u << WeightBits;
    const PixelLayoutDesc& d = GetPixelLayoutDesc(L);
    const uint8_t* row0 = static_cast<const uint8_t*>(job.source);
    const uint8_t* row1 = static_cast<const uint8_t*>(job.source2);
    uint8_t* out = static_cast<uint8_t*>(job.destination);
    // Keeps only the top WeightBits of the 16-bit fraction, so a fraction of 0x4000 becomes 64
    // with 8 bits.
    const uint32_t fy = job.yFraction >> (16 - WeightBits);
    uint32_t x = job.x;
    for (int64_t i = 0; i < job.count; ++i, x += job.xStep)
    {
        const int64_t c = SourceColumn(x, job.sourceWidth);
        // At the last column the neighbour is the column itself, so no pixel beyond the row is
        // read and the blend gives that pixel unchanged.
        const int64_t next = c + 1 < job.sourceWidth ? c + 1 : c;
        const uint32_t fx = (x >> (16 - WeightBits)) & (kOne - 1);
        const uint32_t a0 = ReadPixel<Bytes>(row0 + c * Bytes), b0 = ReadPixel<Bytes>(row0 + next * Bytes);
        const uint32_t a1 = ReadPixel<Bytes>(row1 + c * Bytes), b1 = ReadPixel<Bytes>(row1 + next * Bytes);
        uint32_t pixel = 0;
        for (int ch = 0; ch < 4; ++ch)
        {
            // Bits that belong to no channel stay zero in the output.
            if (d.widths[ch] == 0)
                continue;
            const uint32_t mask = d.masks[ch];
            const int shift = d.Shift(ch);
            // Channels are shifted down before weighting so the product has room. With 8 bits, a =
            // 100, b = 200 and fx = 64 give (100 * 192 + 200 * 64) >> 8 = 125. The two weights add
            // up to kOne, so equal inputs come out exactly.
            const uint32_t h0 = (((a0 & mask) >> shift) * (kOne - fx) + ((b0 & mask) >> shift) * fx) >> WeightBits;
            const uint32_t h1 = (((a1 & mask) >> shift) * (kOne - fx) + ((b1 & mask) >> shift) * fx) >> WeightBits;
            pixel |= ((h0 * (kOne - fy) + h1 * fy) >> WeightBits) << shift;
        }
        WritePixel<Bytes>(out + i * Bytes, pixel);
    }
}

struct AxisStep
{
    uint32_t start;
    uint32_t step;
};

AxisStep ComputeAxisStep(int64_t sourceSize, int64_t destinationSize, int mode)
{
    const int64_t fixedSource = sourceSize * 65536;
    if (mode == kBlitNearest)
    {
        // Starting half a step in samples the middle of each destination pixel's span. Going from
        // 4 to 2 gives step 0x20000 and start 0x10000, which picks columns 1 and 3.
        const uint32_t step = uint32_t(fixedSource / destinationSize);
        return {step >> 1, step};
    }
    if (destinationSize < sourceSize)
    {
        const uint32_t step = uint32_t(fixedSource / destinationSize);
        // Moves the centre of the span back by half a pixel, because a whole number means an exact
        // source pixel here. Going from 4 to 2 starts at 0.5 and steps by 2, blending pixels 0
        // with 1 and 2 with 3. The source is larger, so step is at least 0x10000 and the
        // subtraction cannot wrap.
        return {(step >> 1) - 0x8000, step};
    }
    // Enlarging stretches first pixel to first and last to last, rounding the step down. Going
    // from 2 to 4 gives step 21845 and positions 0, 21845, 43690 and 65535, just short of pixel 1.
    // A span of at least 1 avoids dividing by zero for a single destination pixel.
    const int64_t span = destinationSize > 1 ? destinationSize - 1 : 1;
    return {0, uint32_t((fixedSource - 65536) / span)};
}

// The layout a bilinear scale between two integer layouts works in.
int BilinearWorkingLayout(int from, int to)
{
    static const int kPreference[] = {kLayoutB8G8R8A8, kLayoutR8G8B8A8, kLayoutA8R8G8B8, kLayoutA8B8G8R8,
                                      kLayoutB8G8R8,   kLayoutR8G8B8,   kLayoutR5G6B5,   kLayoutA4R4G4B4,
                                      kLayoutR4G4B4A4, kLayoutA8,       kLayoutL8};
    if (from == to)
        return GetBilinearRowScaler(from) != nullptr ? from : kLayoutB8G8R8A8;
    // Taking the first listed layout that is one of the two ends means only the other end needs
    // converting. R5G6B5 to B8G8R8A8 works in B8G8R8A8, so the source is widened before blending.
    // If neither end is listed, both are converted through B8G8R8A8.
    for (int layout : kPreference)
        if ((layout == from || layout == to) && GetBilinearRowScaler(layout) != nullptr)
            return layout;
    return kLayoutB8G8R8A8;
}

// Works in the layout with the smaller pixel, so only one side is converted and the scaler moves
// fewer bytes. On a tie the source layout wins and the destination rows are converted.
int NearestWorkingLayout(int from, int to)
{
    if (from == to)
        return from;
    const int fromBytes = GetPixelLayoutDesc(from).BytesPerPixel();
    const int toBytes = GetPixelLayoutDesc(to).BytesPerPixel();
    return toBytes < fromBytes ? to : from;
}

// Answers false so that callers can log and fail in one return statement.
bool LogError(const char* message)
{
    ErrorString(message);
    return false;
}

// Also used on the right of ||, where it runs only when the conversion before it has failed.
bool LogMissingConverter(int from, int to)
{
    return LogError(FormatString("Pixel conversion from layout %d to layout %d is not supported", from, to).c_str());
}


// Caches converted source rows: two buffers, each remembering its row.
class ConvertedRows
{
public:
    ConvertedRows(RowConverter* converter, const BlitterImage& source, uint8_t* first, uint8_t* second)
        : m_Converter(converter), m_Source(source), m_Buffers{first, second}
    {
    }

    // Returns the row in the working layout, or straight from the source when there is no
    // converter. The pointer stays valid until a later call reuses its buffer; keep names the row
    // that must survive this call. With rows 0 and 1 held, asking for 1 and then 2 finds 1 in the
    // second buffer and overwrites row 0 in the first.
    const uint8_t* Get(int64_t row, int64_t keep)
    {
        if (m_Converter == nullptr)
            return m_Source.Row(row);
        for (int i = 0; i < 2; ++i)
            if (m_Buffers[i] != nullptr && m_Rows[i] == row)
                return m_Buffers[i];
        // Use the buffer not holding the other row still needed.
        int slot = m_Buffers[1] != nullptr && m_Rows[0] == keep ? 1 : 0;
        m_Converter->Run({m_Buffers[slot], m_Source.Row(row), nullptr, m_Source.width, 0, 0, 0, m_Source.width});
        m_Rows[slot] = row;
        return m_Buffers[slot];
    }

private:
    // Borrowed, so the converter must outlive this object.
    RowConverter* m_Converter;
    BlitterImage m_Source;
    uint8_t* m_Buffers[2];
    // Row held by each buffer; -1 matches no real row, so the first request always converts.
    int64_t m_Rows[2] = {-1, -1};
};

bool ScaleIntegerPixels(const BlitterImage& destination, const BlitterImage& source, int mode)
{
    const int working = mode == kBlitNearest ? NearestWorkingLayout(source.layout, destination.layout)
                                              : BilinearWorkingLayout(source.layout, destination.layout);
    RowConverter sourceConverter, destinationConverter;
    const bool convertSource = source.layout != working;
    const bool convertDestination = destination.layout != working;
    if (convertSource && !GetRowConverter(source.layout, working, sourceConverter))
        return LogMissingConverter(source.layout, working);
    if (convertDestination && !GetRowConverter(working, destination.layout, destinationConverter))
        return LogMissingConverter(working, destination.layout);
    const BlitterRowFunction scaler =
        GetBlitterFunction(working, working, mode == kBlitNearest ? kBlitterNearest : kBlitterBilinear);
    if (scaler == nullptr)
        return LogMissingConverter(source.layout, destination.layout);

    const int bytes = GetPixelLayoutDesc(working).BytesPerPixel();
    // A bilinear step needs two converted rows at once, a nearest step just one.
    const int sourceRows = convertSource ? (mode == kBlitBilinear ? 2 : 1) : 0;
    const int rowCount = sourceRows + (convertDestination ? 1 : 0);
    // All buffers share one size, taken from the wider of the sides that need converting, plus one
    // spare pixel.
    const int64_t rowPixels =
        std::max(convertSource ? source.width : 0, convertDestination ? destination.width : 0) + 1;
    std::unique_ptr<uint8_t[]> block(rowCount > 0 ? new uint8_t[size_t(rowCount * rowPixels * bytes)] : nullptr);
    uint8_t* buffers[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < rowCount; ++i)
        buffers[i] = block.get() + i * rowPixels * bytes;
    ConvertedRows rows(convertSource ? &sourceConverter : nullptr, source, sourceRows > 0 ? buffers[0] : nullptr,
                       sourceRows > 1 ? buffers[1] : nullptr);
    uint8_t* destinationBuffer = convertDestination ? buffers[sourceRows] : nullptr;

    const AxisStep ax = ComputeAxisStep(source.width, destination.width, mode);
    const AxisStep ay = ComputeAxisStep(source.height, destination.height, mode);
    uint32_t y = ay.start;
    for (int64_t i = 0; i < destination.height; ++i, y += ay.step)
    {
        const int64_t r0 = std::min<int64_t>(y >> 16, source.height - 1);
        // On the last row both inputs are the same row, so the vertical fraction has no effect
        // there.
        const int64_t r1 = r0 + 1 < source.height ? r0 + 1 : r0;
        const uint8_t* row0 = rows.Get(r0, r1);
        // Each call names the other row as the one to keep, so fetching row1 cannot overwrite row0
        // while the scaler still needs it.
        const uint8_t* row1 = mode == kBlitBilinear ? rows.Get(r1, r0) : row0;
        uint8_t* out = convertDestination ? destinationBuffer : destination.Row(i);
        scaler({out, row0, row1, destination.width, ax.start, ax.step, y & 0xFFFF, source.width});
        if (convertDestination)
            destinationConverter.Run({destination.Row(i), out, nullptr, destination.width, 0, 0, 0, destination.width});
    }
    return true;
}

// Copies the area common to both images from their first row and column. The pixel size comes from
// the source alone, so both layouts must be equal, as both callers check first.
void CopyRows(const BlitterImage& destination, const BlitterImage& source)
{
    const int64_t bytes = std::min(destination.width, source.width) * GetPixelLayoutDesc(source.layout).BytesPerPixel();
    for (int64_t y = 0; y < std::min(destination.height, source.height); ++y)
        std::memmove(destination.Row(y), source.Row(y), size_t(bytes));
}

bool IsFloat128(int layout)
{
    return layout == kLayoutRGBAF || layout == kLayoutARGBF;
}

// The message a float-only bilinear scale between these layouts gives, or null.
const char* FloatScaleRefusal(int from, int to)
{
    // Tested first, so two different layouts get this message even if neither is a four-float one.
    if (from != to)
        return kFloatDifferentFormats;
    if (!IsFloat128(from))
        return kFloatOnlyRGBA;
    return nullptr;
}
} // namespace

BlitterRowFunction GetNearestRowScaler(int bytesPerPixel)
{
    switch (bytesPerPixel)
    {
    case 1: return &NearestRow<1>;
    case 2: return &NearestRow<2>;
    case 3: return &NearestRow<3>;
    case 4: return &NearestRow<4>;
    default: return nullptr;
    }
}

// The last template argument is the weight precision: 5 bits for R5G6B5, 4 for the 4444 layouts
// and 8 for the rest. BilinearWorkingLayout relies on null to recognise layouts that cannot be
// blended directly.
BlitterRowFunction GetBilinearRowScaler(int layout)
{
    switch (layout)
    {
    case kLayoutA8: return &BilinearRow<kLayoutA8, 1, 8>;
    case kLayoutL8: return &BilinearRow<kLayoutL8, 1, 8>;
    case kLayoutR5G6B5: return &BilinearRow<kLayoutR5G6B5, 2, 5>;
    case kLayoutA4R4G4B4: return &BilinearRow<kLayoutA4R4G4B4, 2, 4>;
    case kLayoutR4G4B4A4: return &BilinearRow<kLayoutR4G4B4A4, 2, 4>;
    case kLayoutB8G8R8: return &BilinearRow<kLayoutB8G8R8, 3, 8>;
    case kLayoutR8G8B8: return &BilinearRow<kLayoutR8G8B8, 3, 8>;
    case kLayoutB8G8R8A8: return &BilinearRow<kLayoutB8G8R8A8, 4, 8>;
    case kLayoutR8G8B8A8: return &BilinearRow<kLayoutR8G8B8A8, 4, 8>;
    case kLayoutA8R8G8B8: return &BilinearRow<kLayoutA8R8G8B8, 4, 8>;
    case kLayoutA8B8G8R8: return &BilinearRow<kLayoutA8B8G8R8, 4, 8>;
    default: return nullptr;
    }
}

bool BlitPixels(const BlitterImage& destination, const BlitterImage& source, int mode)
{
    if (destination.IsEmpty() || source.IsEmpty())
        return false;
    const bool sameSize = destination.width == source.width && destination.height == source.height;
    // With any other mode, differing sizes do not cause scaling.
    const bool scale = !sameSize && (mode == kBlitNearest || mode == kBlitBilinear);
    // Comes before the float test, so a plain copy works for float and half layouts too.
    if (destination.layout == source.layout && !scale)
    {
        CopyRows(destination, source);
        return true;
    }
    if (IsFloatOrHalfLayout(destination.layout) || IsFloatOrHalfLayout(source.layout))
        return BlitFloatPixels(destination, source, mode);
    if (!scale)
        return ConvertIntegerPixels(destination, source) || LogMissingConverter(source.layout, destination.layout);
    return ScaleIntegerPixels(destination, source, mode);
}

bool BlitFloatPixels(const BlitterImage& destination, const BlitterImage& source, int mode)
{
    if (destination.IsEmpty() || source.IsEmpty())
        return false;
    const bool sameSize = destination.width == source.width && destination.height == source.height;
    const bool scale = !sameSize && (mode == kBlitNearest || mode == kBlitBilinear);
    if (!IsFloatOrHalfLayout(source.layout))
    {
        if (!scale)
            return ConvertToFloatPixels(destination, source) || LogMissingConverter(source.layout, destination.layout);
        if (IsHalfLayout(destination.layout))
            return LogError(kFloatOnlyRGBA);
        // The temporary has the source's size and the destination's layout, because
        // BlitBilinearFloat demands equal layouts. A nearest request is also scaled bilinearly on
        // this path.
        BlitterTempImage converted(source.width, source.height, destination.layout);
        if (!ConvertToFloatPixels(converted, source))
            return LogMissingConverter(source.layout, destination.layout);
        return BlitBilinearFloat(destination, converted);
    }
    if (IsFloatOrHalfLayout(destination.layout))
    {
        if (scale)
            return BlitBilinearFloat(destination, source);
        if (source.layout == destination.layout)
            CopyRows(destination, source);
        else
            ConvertFloatToFloatPixels(destination, source);
        return true;
    }
    if (!scale)
        return ConvertFromFloatPixels(destination, source) || LogMissingConverter(source.layout, destination.layout);
    if (!IsFloat128(source.layout))
        return LogError(kFloatOnlyRGBA);
    // Refuse before scaling when the integer side cannot be written.
    RowConverter probe;
    if (!IsWholeByteLayout(destination.layout) && !GetRowConverter(kLayoutB8G8R8A8, destination.layout, probe))
        return LogMissingConverter(source.layout, destination.layout);
    // Scales in float first and converts afterwards, so the blend is not limited to integer
    // precision.
    BlitterTempImage scaled(destination.width, destination.height, source.layout);
    return BlitBilinearFloat(scaled, source) && ConvertFromFloatPixels(destination, scaled);
}

// Blends four floats per pixel by index, so the channel order does not matter. The weights use the
// full 16-bit fraction and results are not clamped, so values outside 0..1 survive.
bool BlitBilinearFloat(const BlitterImage& destination, const BlitterImage& source)
{
    if (const char* refusal = FloatScaleRefusal(source.layout, destination.layout))
        return LogError(refusal);
    if (destination.IsEmpty() || source.IsEmpty())
        return false;
    const AxisStep ax = ComputeAxisStep(source.width, destination.width, kBlitBilinear);
    const AxisStep ay = ComputeAxisStep(source.height, destination.height, kBlitBilinear);
    uint32_t y = ay.start;
    for (int64_t i = 0; i < destination.height; ++i, y += ay.step)
    {
        const int64_t r0 = std::min<int64_t>(y >> 16, source.height - 1);
        const int64_t r1 = r0 + 1 < source.height ? r0 + 1 : r0;
        const float* row0 = reinterpret_cast<const float*>(source.Row(r0));
        const float* row1 = reinterpret_cast<const float*>(source.Row(r1));
        float* out = reinterpret_cast<float*>(destination.Row(i));
        const float fy = float(y & 0xFFFF) / 65536.0f;
        uint32_t x = ax.start;
        for (int64_t j = 0; j < destination.width; ++j, x += ax.step)
        {
            const int64_t c = SourceColumn(x, source.width);
            const int64_t next = c + 1 < source.width ? c + 1 : c;
            const float fx = float(x & 0xFFFF) / 65536.0f;
            for (int ch = 0; ch < 4; ++ch)
            {
                const float top = row0[c * 4 + ch] * (1.0f - fx) + row0[next * 4 + ch] * fx;
                const float bottom = row1[c * 4 + ch] * (1.0f - fx) + row1[next * 4 + ch] * fx;
                out[j * 4 + ch] = top * (1.0f - fy) + bottom * fy;
            }
        }
    }
    return true;
}

// Shrinks a to the overlap. The far edges are summed in 64 bits so that position plus size cannot
// overflow. Without overlap the size becomes 0, not negative. {0, 0, 10, 10} with {8, -2, 5, 5}
// gives {8, 0, 2, 3}.
void IntersectRectInt(RectInt& a, const RectInt& b)
{
    const int32_t x = std::max(a.x, b.x);
    const int32_t y = std::max(a.y, b.y);
    const int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    const int64_t top = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    a = {x, y, int32_t(std::max<int64_t>(0, right - x)), int32_t(std::max<int64_t>(0, top - y))};
}

// Places the source with its first pixel at (x, y) of the destination, clipping what falls
// outside; x and y may be negative.
void BlitSubRect(const BlitterImage& destination, int x, int y, const BlitterImage& source)
{
    RectInt r = {0, 0, int32_t(destination.width), int32_t(destination.height)};
    IntersectRectInt(r, {x, y, int32_t(source.width), int32_t(source.height)});
    if (r.width == 0 || r.height == 0)
        return;
    const int destinationBytes = GetPixelLayoutDesc(destination.layout).BytesPerPixel();
    const int sourceBytes = GetPixelLayoutDesc(source.layout).BytesPerPixel();
    // Narrowed copies of the descriptors keep the original rowBytes, so each row still starts a
    // full image row after the previous one.
    BlitterImage to = destination;
    to.width = r.width;
    to.height = r.height;
    to.data = destination.data + r.y * destination.rowBytes + int64_t(r.x) * destinationBytes;
    BlitterImage from = source;
    from.width = r.width;
    from.height = r.height;
    // Skips the clipped part of the source. An 8-pixel-wide source at x = -3 on a 10-pixel-wide
    // destination gives r.x = 0 and width 5, so reading starts at source column 3.
    from.data = source.data + int64_t(r.y - y) * source.rowBytes + int64_t(r.x - x) * sourceBytes;
    // Both views now have the same size, so this copies or converts and never scales.
    BlitPixels(to, from, kBlitCopy);
}
