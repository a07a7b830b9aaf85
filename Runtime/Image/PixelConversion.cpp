/*
 * Converts, clears and flips pixel images, with channel positions taken from the layout
 * descriptors. Integer rows decode each pixel to four 8-bit components and encode them again; a
 * RowConverter uses a direct table entry or chains two through B8G8R8A8. Float and half rows move
 * channel by channel, also chosen by table. The image-level conversions settle whether a converter
 * exists before they write to the destination, and go through a BlitterTempImage when an integer
 * layout cannot be addressed by whole bytes. GetBlitterFunction also hands out the row scalers.
 */
#include "Runtime/Image/PixelConversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Image/PixelBlitter.h"

namespace
{
// Bytes per pixel of the integer layouts 0..15, known at compile time.
constexpr int kIntegerBytes[16] = {0, 1, 1, 1, 2, 3, 3, 2, 2, 2, 4, 4, 4, 4, 2, 2};

// The layouts with integer converters and scalers, in table order.
constexpr int kIntegerList[13] = {kLayoutNone,     kLayoutL8,       kLayoutA8,       kLayoutR5G6B5,  kLayoutB8G8R8,
                                  kLayoutA1R5G5B5, kLayoutA4R4G4B4, kLayoutB8G8R8A8, kLayoutR8G8B8,  kLayoutR8G8B8A8,
                                  kLayoutR4G4B4A4, kLayoutA8R8G8B8, kLayoutA8B8G8R8};

// kLayoutNone is in the list, so it passes the check in GetBlitterFunction; converting from or to
// it still fails, because the converter table has no entry for it. Layouts outside the list, such
// as R3G3B2, give -1.
int IntegerListIndex(int layout)
{
    for (int i = 0; i < 13; ++i)
        if (kIntegerList[i] == layout)
            return i;
    return -1;
}

// A narrower channel widened to 8 bits by repeating its top bits below.
uint32_t WidenTo8(uint32_t value, int width)
{
    // Repeating the bits keeps full scale at full scale: the 5-bit 31 becomes 248 | 7 = 255, where
    // a plain shift would stop at 248. Width 0 must not come here, since the default case would
    // shift by -8; Decode tests the width first.
    switch (width)
    {
    case 1: return value * 255;
    case 2: return value * 0x55;
    case 3: return value << 5 | value << 2 | value >> 1;
    case 4: return value * 17;
    case 5: return value << 3 | value >> 2;
    case 6: return value << 2 | value >> 4;
    case 7: return value << 1 | value >> 6;
    default: return value >> (width - 8);
    }
}

// The common form between Decode and Encode: red, green, blue, alpha, each 0 to 255.
struct Rgba8
{
    uint32_t c[4];
};

// L8 needs its own branch because its descriptor keeps luminance in the blue mask alone; the
// general branch would turn grey into blue.
template <int L>
Rgba8 Decode(uint32_t pixel, const PixelLayoutDesc& d)
{
    if constexpr (L == kLayoutL8)
    {
        const uint32_t lum = pixel & 0xFF;
        return {{lum, lum, lum, 255}};
    }
    else if constexpr (L == kLayoutA8)
        return {{0, 0, 0, pixel & 0xFF}};
    else
    {
        // A channel the layout lacks keeps its start value, colour 0 or alpha 255, so an R5G6B5
        // pixel comes out opaque.
        Rgba8 out{{0, 0, 0, 255}};
        for (int c = 0; c < 4; ++c)
            if (d.widths[c] != 0)
                out.c[c] = WidenTo8((pixel & d.masks[c]) >> d.Shift(c), d.widths[c]);
        return out;
    }
}

// Narrow channels are cut, not rounded: 132 in a 5-bit channel becomes 132 >> 3 = 16. WidenTo8
// leaves the original bits on top, so widening and encoding back to the same width returns the
// original value.
template <int L>
uint32_t Encode(const Rgba8& color, const PixelLayoutDesc& d)
{
    if constexpr (L == kLayoutL8)
        return Luminance(uint8_t(color.c[0]), uint8_t(color.c[1]), uint8_t(color.c[2]));
    else if constexpr (L == kLayoutA8)
        return color.c[3];
    else
    {
        uint32_t pixel = 0;
        for (int c = 0; c < 4; ++c)
            if (d.widths[c] != 0)
                pixel |= (color.c[c] >> (8 - d.widths[c])) << d.Shift(c);
        return pixel;
    }
}

// Uses only source, destination and count of the job. The pixel sizes are template arguments, so a
// layout needs its correct size in kIntegerBytes before it can enter the converter table.
template <int From, int To>
void ConvertIntegerRow(const BlitterRowJob& job)
{
    constexpr int kFromBytes = kIntegerBytes[From];
    constexpr int kToBytes = kIntegerBytes[To];
    const PixelLayoutDesc& from = GetPixelLayoutDesc(From);
    const PixelLayoutDesc& to = GetPixelLayoutDesc(To);
    const uint8_t* source = static_cast<const uint8_t*>(job.source);
    uint8_t* destination = static_cast<uint8_t*>(job.destination);
    for (int64_t i = 0; i < job.count; ++i)
        WritePixel<kToBytes>(destination + i * kToBytes,
                             Encode<To>(Decode<From>(ReadPixel<kFromBytes>(source + i * kFromBytes), from), to));
}

struct ConverterEntry
{
    int from;
    int to;
    BlitterRowFunction function;
};

// Each pair serves as search key and as template arguments, so the two cannot disagree.
#define KYVEX_CONVERTER(from, to) ConverterEntry{from, to, &ConvertIntegerRow<from, to>}
// Other pairs depend on the two-stage route, which needs an entry to B8G8R8A8 and one from it.
// A1R5G5B5 has neither and cannot be converted. No entry maps a layout to itself: L8 to L8 takes
// two stages, and B8G8R8A8 to itself finds nothing.
constexpr ConverterEntry kIntegerConverters[] = {
    KYVEX_CONVERTER(kLayoutL8, kLayoutR5G6B5),          KYVEX_CONVERTER(kLayoutL8, kLayoutB8G8R8),
    KYVEX_CONVERTER(kLayoutL8, kLayoutA4R4G4B4),        KYVEX_CONVERTER(kLayoutL8, kLayoutB8G8R8A8),
    KYVEX_CONVERTER(kLayoutA8, kLayoutB8G8R8A8),        KYVEX_CONVERTER(kLayoutR5G6B5, kLayoutL8),
    KYVEX_CONVERTER(kLayoutR5G6B5, kLayoutB8G8R8),      KYVEX_CONVERTER(kLayoutR5G6B5, kLayoutA4R4G4B4),
    KYVEX_CONVERTER(kLayoutR5G6B5, kLayoutB8G8R8A8),    KYVEX_CONVERTER(kLayoutR5G6B5, kLayoutR8G8B8),
    KYVEX_CONVERTER(kLayoutB8G8R8, kLayoutL8),          KYVEX_CONVERTER(kLayoutB8G8R8, kLayoutR5G6B5),
    KYVEX_CONVERTER(kLayoutB8G8R8, kLayoutA4R4G4B4),    KYVEX_CONVERTER(kLayoutB8G8R8, kLayoutB8G8R8A8),
    KYVEX_CONVERTER(kLayoutA4R4G4B4, kLayoutL8),        KYVEX_CONVERTER(kLayoutA4R4G4B4, kLayoutR5G6B5),
    KYVEX_CONVERTER(kLayoutA4R4G4B4, kLayoutB8G8R8),    KYVEX_CONVERTER(kLayoutA4R4G4B4, kLayoutB8G8R8A8),
    KYVEX_CONVERTER(kLayoutA4R4G4B4, kLayoutR8G8B8A8),  KYVEX_CONVERTER(kLayoutB8G8R8A8, kLayoutL8),
    KYVEX_CONVERTER(kLayoutB8G8R8A8, kLayoutA8),        KYVEX_CONVERTER(kLayoutB8G8R8A8, kLayoutR5G6B5),
    KYVEX_CONVERTER(kLayoutB8G8R8A8, kLayoutB8G8R8),    KYVEX_CONVERTER(kLayoutB8G8R8A8, kLayoutA4R4G4B4),
    KYVEX_CONVERTER(kLayoutB8G8R8A8, kLayoutR8G8B8),    KYVEX_CONVERTER(kLayoutB8G8R8A8, kLayoutR8G8B8A8),
    KYVEX_CONVERTER(kLayoutB8G8R8A8, kLayoutR4G4B4A4),  KYVEX_CONVERTER(kLayoutB8G8R8A8, kLayoutA8R8G8B8),
    KYVEX_CONVERTER(kLayoutB8G8R8A8, kLayoutA8B8G8R8),  KYVEX_CONVERTER(kLayoutR8G8B8, kLayoutB8G8R8A8),
    KYVEX_CONVERTER(kLayoutR8G8B8A8, kLayoutB8G8R8A8),  KYVEX_CONVERTER(kLayoutR4G4B4A4, kLayoutB8G8R8A8),
    KYVEX_CONVERTER(kLayoutR4G4B4A4, kLayoutR8G8B8A8),  KYVEX_CONVERTER(kLayoutA8R8G8B8, kLayoutB8G8R8A8),
    KYVEX_CONVERTER(kLayoutA8R8G8B8, kLayoutR8G8B8A8),  KYVEX_CONVERTER(kLayoutA8B8G8R8, kLayoutB8G8R8A8),
    KYVEX_CONVERTER(kLayoutA8B8G8R8, kLayoutR8G8B8A8),
};
#undef KYVEX_CONVERTER

BlitterRowFunction FindIntegerConverter(int from, int to)
{
    for (const ConverterEntry& entry : kIntegerConverters)
        if (entry.from == from && entry.to == to)
            return entry.function;
    return nullptr;
}

// Float and half layouts: channels by index in memory; absent ones are 1.0.
float ReadFloatChannel(const uint8_t* pixel, const PixelLayoutDesc& d, bool half, int channel)
{
    if (!d.HasChannel(channel))
        return 1.0f;
    // For float and half layouts the top bit is the channel's index in memory, because their masks
    // are 1 << index: red of ARGBF has index 1 and is read from byte 4.
    const int index = d.topBits[channel];
    if (half)
    {
        uint16_t bits;
        std::memcpy(&bits, pixel + index * 2, 2);
        return HalfToFloat(bits);
    }
    float value;
    std::memcpy(&value, pixel + index * 4, 4);
    return value;
}

// A channel the destination lacks is dropped, so callers can loop over all four. Without the test
// its top bit of 255 would place the write far beyond the pixel.
void WriteFloatChannel(uint8_t* pixel, const PixelLayoutDesc& d, bool half, int channel, float value)
{
    if (!d.HasChannel(channel))
        return;
    const int index = d.topBits[channel];
    if (half)
    {
        const uint16_t bits = FloatToHalfRounded(value);
        std::memcpy(pixel + index * 2, &bits, 2);
    }
    else
        std::memcpy(pixel + index * 4, &value, 4);
}

// Works by channel, not by memory position, so reordering needs no special case: from RGBAF to
// ARGBF, red moves from byte 0 to byte 4. Source and destination must not share memory, as a
// written channel can cover one still to be read. The comparisons rely on half layouts being
// numbered after the float ones.
template <int From, int To>
void ConvertFloatRow(const BlitterRowJob& job)
{
    const PixelLayoutDesc& from = GetPixelLayoutDesc(From);
    const PixelLayoutDesc& to = GetPixelLayoutDesc(To);
    const int fromBytes = from.BytesPerPixel();
    const int toBytes = to.BytesPerPixel();
    const uint8_t* source = static_cast<const uint8_t*>(job.source);
    uint8_t* destination = static_cast<uint8_t*>(job.destination);
    for (int64_t i = 0; i < job.count; ++i)
        for (int c = 0; c < 4; ++c)
            WriteFloatChannel(destination + i * toBytes, to, To >= kLayoutRH, c,
                              ReadFloatChannel(source + i * fromBytes, from, From >= kLayoutRH, c));
}

// From is a real layout number here while To counts from 0, hence the added kLayoutRF. Equal
// layouts get null.
template <int From, int... To>
constexpr std::array<BlitterRowFunction, 8> FloatConverterRow(std::integer_sequence<int, To...>)
{
    return {{(From == To + kLayoutRF ? nullptr : &ConvertFloatRow<From, To + kLayoutRF>)...}};
}

template <int... From>
constexpr std::array<std::array<BlitterRowFunction, 8>, 8> FloatConverterMatrix(std::integer_sequence<int, From...>)
{
    return {{FloatConverterRow<From + kLayoutRF>(std::make_integer_sequence<int, 8>())...}};
}

// Indexed [from - kLayoutRF][to - kLayoutRF], which needs the eight float and half layouts to be
// numbered consecutively.
constexpr auto kFloatConverters = FloatConverterMatrix(std::make_integer_sequence<int, 8>());

int64_t OverlapWidth(const BlitterImage& a, const BlitterImage& b) { return std::min(a.width, b.width); }
int64_t OverlapHeight(const BlitterImage& a, const BlitterImage& b) { return std::min(a.height, b.height); }

// A channel's 8-bit component placed with its top bit on the channel's top bit.
uint32_t PlaceComponent(uint32_t component, const PixelLayoutDesc& d, int channel)
{
    if (!d.HasChannel(channel))
        return 0;
    const int top = d.topBits[channel];
    // In R5G6B5, blue has top bit 4, so 200 becomes 200 >> 3 = 25. Green has top bit 10, so 255 <<
    // 3 = 0x7F8 reaches into blue's bits until the mask cuts it to 0x7E0.
    const uint32_t placed = top >= 7 ? component << (top - 7) : component >> (7 - top);
    return placed & d.masks[channel];
}

// Reads each pixel back and keeps the bits outside writeMask, so clearing colour preserves alpha
// and the reverse.
template <int Bytes>
void FillRows(const BlitterImage& image, uint32_t value, uint32_t writeMask)
{
    for (int64_t y = 0; y < image.height; ++y)
    {
        uint8_t* row = image.Row(y);
        for (int64_t x = 0; x < image.width; ++x)
        {
            uint8_t* p = row + x * Bytes;
            WritePixel<Bytes>(p, (value & writeMask) | (ReadPixel<Bytes>(p) & ~writeMask));
        }
    }
}

// The rows must not overlap, because memcpy forbids it. count is in units of Unit bytes, not
// necessarily pixels.
template <int Unit>
void SwapRows(uint8_t* top, uint8_t* bottom, int64_t count)
{
    uint8_t scratch[Unit];
    for (int64_t i = 0; i < count; ++i)
    {
        std::memcpy(scratch, top + i * Unit, Unit);
        std::memcpy(top + i * Unit, bottom + i * Unit, Unit);
        std::memcpy(bottom + i * Unit, scratch, Unit);
    }
}
} // namespace

// The storage is not initialised. A 4 x 2 image at 4 bytes per pixel takes 4 * (8 + 1) = 36 bytes.
// Assigning the object to a plain BlitterImage copies just the pointer, so the temporary must
// outlive such views.
BlitterTempImage::BlitterTempImage(int64_t w, int64_t h, int32_t pixelLayout)
{
    const int bytes = GetPixelLayoutDesc(pixelLayout).BytesPerPixel();
    m_Storage.reset(new uint8_t[size_t(bytes * (w * h + 1))]);
    width = w;
    height = h;
    layout = pixelLayout;
    rowBytes = int64_t(bytes) * w;
    data = m_Storage.get();
}

BlitterRowFunction GetBlitterFunction(int from, int to, BlitterFunctionKind kind)
{
    // Both layouts are checked even for the scalers, which then ignore `to`: scaling stays in the
    // layout of `from`.
    if (IntegerListIndex(from) < 0 || IntegerListIndex(to) < 0)
        return nullptr;
    switch (kind)
    {
    case kBlitterConvert: return FindIntegerConverter(from, to);
    case kBlitterNearest: return GetNearestRowScaler(GetPixelLayoutDesc(from).BytesPerPixel());
    case kBlitterBilinear: return GetBilinearRowScaler(from);
    }
    return nullptr;
}

BlitterRowFunction GetFloatRowConverter(int from, int to)
{
    // Keeps both table indices below within 0 to 7.
    if (!IsFloatOrHalfLayout(from) || !IsFloatOrHalfLayout(to))
        return nullptr;
    return kFloatConverters[from - kLayoutRF][to - kLayoutRF];
}

bool GetRowConverter(int from, int to, RowConverter& converter)
{
    // A converter may be filled again for another pair: m_Direct is overwritten each time, and hub
    // functions left from before are ignored while m_Direct is set.
    converter.m_Direct = GetBlitterFunction(from, to, kBlitterConvert);
    if (converter.m_Direct == nullptr)
    {
        converter.m_ToHub = GetBlitterFunction(from, kLayoutB8G8R8A8, kBlitterConvert);
        converter.m_FromHub = GetBlitterFunction(kLayoutB8G8R8A8, to, kBlitterConvert);
    }
    return converter.IsValid();
}

void RowConverter::Run(const BlitterRowJob& job)
{
    if (m_Direct != nullptr)
    {
        m_Direct(job);
        return;
    }
    // The buffer is never shrunk, so running one converter over the equal-length rows of an image
    // allocates once.
    if (m_BufferPixels < job.count + 1)
    {
        m_Buffer.reset(new uint32_t[size_t(job.count + 1)]);
        m_BufferPixels = job.count + 1;
    }
    // The second stage sees just what the first one stored: L8 to A8 first gets alpha 255 in the
    // buffer, so each result is 255.
    BlitterRowJob toHub = job;
    toHub.destination = m_Buffer.get();
    m_ToHub(toHub);
    BlitterRowJob fromHub = job;
    fromHub.source = m_Buffer.get();
    m_FromHub(fromHub);
}

bool ConvertToFloatPixels(const BlitterImage& destination, const BlitterImage& sourceImage)
{
    // A local view that can be pointed at the temporary; hub is declared beside it so that its
    // pixels live until the loop ends.
    BlitterImage source = sourceImage;
    std::unique_ptr<BlitterTempImage> hub;
    if (!IsWholeByteLayout(source.layout))
    {
        hub = std::make_unique<BlitterTempImage>(source.width, source.height, kLayoutB8G8R8A8);
        if (!ConvertIntegerPixels(*hub, source))
            return false;
        source = *hub;
    }
    const PixelLayoutDesc& from = GetPixelLayoutDesc(source.layout);
    const PixelLayoutDesc& to = GetPixelLayoutDesc(destination.layout);
    const bool half = IsHalfLayout(destination.layout);
    const int fromBytes = from.BytesPerPixel();
    const int toBytes = to.BytesPerPixel();
    const int64_t width = OverlapWidth(destination, source);
    for (int64_t y = 0; y < OverlapHeight(destination, source); ++y)
    {
        const uint8_t* s = source.Row(y);
        uint8_t* d = destination.Row(y);
        for (int64_t x = 0; x < width; ++x, s += fromBytes, d += toBytes)
            for (int c = 0; c < 4; ++c)
            {
                // The top bit divided by 8 gives the channel's byte: green of R8G8B8 has top bit
                // 15 and lies in byte 1. An absent channel counts as 255, so alpha becomes about
                // 1.0.
                const uint32_t byte = from.HasChannel(c) ? s[from.topBits[c] / 8] : 255;
                WriteFloatChannel(d, to, half, c, float(byte) * 0.003921569f);
            }
    }
    return true;
}

bool ConvertFromFloatPixels(const BlitterImage& destinationImage, const BlitterImage& source)
{
    BlitterImage destination = destinationImage;
    std::unique_ptr<BlitterTempImage> hub;
    RowConverter fromHub;
    if (!IsWholeByteLayout(destination.layout))
    {
        // Checked before any work, so that a failure leaves the destination untouched.
        if (!GetRowConverter(kLayoutB8G8R8A8, destination.layout, fromHub))
            return false;
        hub = std::make_unique<BlitterTempImage>(destination.width, destination.height, kLayoutB8G8R8A8);
        destination = *hub;
    }
    const PixelLayoutDesc& from = GetPixelLayoutDesc(source.layout);
    const PixelLayoutDesc& to = GetPixelLayoutDesc(destination.layout);
    const int fromBytes = from.BytesPerPixel();
    const int toBytes = to.BytesPerPixel();
    const int64_t width = OverlapWidth(destination, source);
    const int64_t height = OverlapHeight(destination, source);
    const bool half = IsHalfLayout(source.layout);
    for (int64_t y = 0; y < height; ++y)
    {
        const uint8_t* s = source.Row(y);
        uint8_t* d = destination.Row(y);
        for (int64_t x = 0; x < width; ++x, s += fromBytes, d += toBytes)
            for (int c = 0; c < 4; ++c)
            {
                // An absent channel has top bit 255, which would address byte 31, outside the
                // pixel.
                if (!to.HasChannel(c))
                    continue;
                uint8_t byte = 255;
                if (from.HasChannel(c))
                {
                    const float v = Saturate(ReadFloatChannel(s, from, half, c));
                    // Adding 0.5 rounds to nearest: 0.5 gives 128, and 1.0 gives 255.5, cut to
                    // 255. Values above 1 would not fit the byte, so the clamp must come first.
                    byte = uint8_t(v * 255.0f + 0.5f);
                }
                d[to.topBits[c] / 8] = byte;
            }
    }
    if (hub)
        ConvertIntegerPixels(destinationImage, *hub);
    return true;
}

void ConvertFloatToFloatPixels(const BlitterImage& destination, const BlitterImage& source)
{
    const BlitterRowFunction convert = GetFloatRowConverter(source.layout, destination.layout);
    // Equal layouts also end here, with nothing copied and nothing reported.
    if (convert == nullptr)
        return;
    const int64_t width = OverlapWidth(destination, source);
    for (int64_t y = 0; y < OverlapHeight(destination, source); ++y)
        convert({destination.Row(y), source.Row(y), nullptr, width, 0, 0, 0, source.width});
}

void ClearPixels(const BlitterImage& image, ColorRGBA32 color, int flags)
{
    if (image.IsEmpty())
        return;
    if (IsFloatOrHalfLayout(image.layout))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const PixelLayoutDesc& d = GetPixelLayoutDesc(image.layout);
    const bool alphaLuminance = (d.flags & kLayoutAlphaLuminance) != 0;
    uint32_t writeMask = 0;
    // Luminance sits in the blue mask. For A8 that mask is 0, so the colour flag alone changes
    // nothing.
    if (flags & 1)
        writeMask |= alphaLuminance ? d.masks[kChannelB] : d.masks[kChannelR] | d.masks[kChannelG] | d.masks[kChannelB];
    if (flags & 2)
        writeMask |= d.masks[kChannelA];
    // The value holds every channel regardless of flags; writeMask decides which bits reach the
    // image.
    uint32_t value = PlaceComponent(color.a, d, kChannelA);
    if (alphaLuminance)
        value |= PlaceComponent(Luminance(color.r, color.g, color.b), d, kChannelB);
    else
        value |= PlaceComponent(color.r, d, kChannelR) | PlaceComponent(color.g, d, kChannelG) |
                 PlaceComponent(color.b, d, kChannelB);
    switch (d.BytesPerPixel())
    {
    case 1: FillRows<1>(image, value, writeMask); break;
    case 2: FillRows<2>(image, value, writeMask); break;
    case 3: FillRows<3>(image, value, writeMask); break;
    case 4: FillRows<4>(image, value, writeMask); break;
    default: break;
    }
}

void FlipPixelsY(const BlitterImage& image)
{
    if (image.IsEmpty() || image.height < 2)
        return;
    const int bytes = GetPixelLayoutDesc(image.layout).BytesPerPixel();
    void (*swap)(uint8_t*, uint8_t*, int64_t) = nullptr;
    int64_t count = image.width;
    // Half layouts must be tested before the combined check: a row of three RH pixels is 6 bytes,
    // and 4-byte units would swap just 4 of them.
    if (IsHalfLayout(image.layout))
    {
        swap = &SwapRows<2>;
        count = bytes * image.width / 2;
    }
    else if (IsFloatOrHalfLayout(image.layout))
    {
        swap = &SwapRows<4>;
        count = bytes * image.width / 4;
    }
    else if (bytes == 1)
        swap = &SwapRows<1>;
    else if (bytes == 2)
        swap = &SwapRows<2>;
    else if (bytes == 3)
        swap = &SwapRows<3>;
    else if (bytes == 4)
        swap = &SwapRows<4>;
    if (swap == nullptr)
        return;
    // With an odd height the two indices meet at the middle row, which stays in place.
    for (int64_t top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
        swap(image.Row(top), image.Row(bottom), count);
}

bool ConvertIntegerPixels(const BlitterImage& destination, const BlitterImage& source)
{
    // One converter serves all rows, so the lookup and the buffer allocation are not repeated per
    // row.
    RowConverter converter;
    if (!GetRowConverter(source.layout, destination.layout, converter))
        return false;
    const int64_t width = OverlapWidth(destination, source);
    for (int64_t y = 0; y < OverlapHeight(destination, source); ++y)
        converter.Run({destination.Row(y), source.Row(y), nullptr, width, 0, 0, 0, source.width});
    return true;
}
