// The high-quality resize: stb_image_resize compiled here with its memory
// drawn from the calling thread's temporary allocator.
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PixelBlitter.h"

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
// Both macros must be defined before the stb include, which otherwise falls back to malloc and
// free, and both must name the same label, since a block goes back to the allocator it came from.
// The context is evaluated only to be discarded.
#define STBIR_MALLOC(size, context) ((void)(context), AllocateMemory((size), 16, kMemTempAlloc, 0, __FILE__, __LINE__))
#define STBIR_FREE(pointer, context) ((void)(context), FreeMemory((pointer), kMemTempAlloc))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace
{
struct ResizeSettings
{
    stbir_datatype type;
    int channels;
    // Index of alpha inside a pixel, not a flag. With no resize flags set, stb weights the colours
    // by this channel while filtering, so transparent pixels do not bleed into opaque ones.
    int alphaChannel;
};

// Colour order does not matter to the filter, only sample type, channel count and alpha position,
// so RGB24 and BGR24 share one setting. On false, settings is left as it was.
bool GetResizeSettings(int format, ResizeSettings& settings)
{
    switch (format)
    {
    case kTexFormatAlpha8: settings = {STBIR_TYPE_UINT8, 1, 0}; return true;
    case kTexFormatRGB24:
    case kTexFormatBGR24: settings = {STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE}; return true;
    case kTexFormatRGBA32:
    case kTexFormatBGRA32: settings = {STBIR_TYPE_UINT8, 4, 3}; return true;
    case kTexFormatARGB32: settings = {STBIR_TYPE_UINT8, 4, 0}; return true;
    case kTexFormatARGBFloat: settings = {STBIR_TYPE_FLOAT, 4, 0}; return true;
    case kTexFormatRGBAFloat: settings = {STBIR_TYPE_FLOAT, 4, 3}; return true;
    case kTexFormatRGBFloat: settings = {STBIR_TYPE_FLOAT, 3, STBIR_ALPHA_CHANNEL_NONE}; return true;
    default: return false;
    }
}

// The format the resize runs in, or kTexFormatNone.
int ChooseWorkingFormat(int source, int destination)
{
    // The list order is the priority: for RGBAFloat to RGBA32 the loop stops at RGBA32, so the
    // float source is first brought down to 8 bits. Each entry needs a case in GetResizeSettings,
    // or Resize fails.
    static const int kWorking[] = {kTexFormatAlpha8,   kTexFormatRGB24,     kTexFormatBGR24,
                                   kTexFormatRGBA32,   kTexFormatBGRA32,    kTexFormatARGB32,
                                   kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat};
    for (int format : kWorking)
        if (format == source || format == destination)
            return format;
    // Reached when neither format is in the list: a 4-bit format works in the 8-bit format of the
    // same channel order, and ARGB4444 wins when both occur.
    if (source == kTexFormatARGB4444 || destination == kTexFormatARGB4444)
        return kTexFormatARGB32;
    if (source == kTexFormatRGBA4444 || destination == kTexFormatRGBA4444)
        return kTexFormatRGBA32;
    // RGB565 would be chosen next, but the resizer has no setting for it.
    return kTexFormatNone;
}

// Chosen per axis: 512 x 64 to 256 x 128 takes Mitchell across and the cubic B-spline down. An
// unchanged size counts as not shrinking.
stbir_filter FilterFor(int sourceSize, int destinationSize)
{
    return destinationSize < sourceSize ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
}

// Both images in the same working format.
bool Resize(const ImageRef& destination, const ImageRef& source)
{
    ResizeSettings s;
    if (!destination.IsValidImage() || !source.IsValidImage() || !GetResizeSettings(source.GetFormat(), s))
        return false;
    // Strides are passed in bytes, so padded rows work. The linear colour space filters the
    // samples as stored, with no sRGB curve.
    return stbir_resize(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                        destination.GetImageData(), destination.GetWidth(), destination.GetHeight(),
                        destination.GetRowBytes(), s.type, s.channels, s.alphaChannel, 0, STBIR_EDGE_CLAMP,
                        STBIR_EDGE_CLAMP, FilterFor(source.GetWidth(), destination.GetWidth()),
                        FilterFor(source.GetHeight(), destination.GetHeight()), STBIR_COLORSPACE_LINEAR,
                        nullptr) != 0;
}

// Changes the format only: the calls below pass two images of equal size.
bool Convert(const ImageRef& destination, const ImageRef& source)
{
    return BlitPixels(destination.AsBlitterImage(), source.AsBlitterImage(), kBlitCopy);
}
} // namespace

bool ResizeImageHighQuality(const ImageRef& destination, const ImageRef& source)
{
    if (!destination.IsValidImage() || !source.IsValidImage())
        return false;
    const int working = ChooseWorkingFormat(source.GetFormat(), destination.GetFormat());
    if (working == kTexFormatNone)
    {
        ErrorString(FormatString("High-quality resize from texture format %d to %d is not supported",
                                 source.GetFormat(), destination.GetFormat()));
        return false;
    }
    const bool sourceInWorking = source.GetFormat() == working;
    const bool destinationInWorking = destination.GetFormat() == working;
    if (sourceInWorking && destinationInWorking)
        return Resize(destination, source);
    // With the source already in the working format, conversion comes last and at the
    // destination's size. A failed resize leaves the destination unwritten.
    if (sourceInWorking)
    {
        Image resized(destination.GetWidth(), destination.GetHeight(), working);
        return Resize(resized, source) && Convert(destination, resized);
    }
    Image converted(source.GetWidth(), source.GetHeight(), working);
    if (!Convert(converted, source))
        return false;
    if (destinationInWorking)
        return Resize(destination, converted);
    // Neither side matches, as for ARGB4444 to ARGB4444, which runs in ARGB32 and needs a
    // conversion on both ends.
    Image resized(destination.GetWidth(), destination.GetHeight(), working);
    return Resize(resized, converted) && Convert(destination, resized);
}
