#include "Runtime/Image/PngDecoder.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <png.h>

#include "Runtime/Image/TextureFormat.h"

// Error recovery: libpng errors longjmp back into ReadHeader or Decode. No
// object with a destructor lives in those scopes; what must be released
// after a jump (the structures, the row pointers) is held by the decoder.

namespace
{
std::atomic<size_t> gChunkByteLimit{kDefaultPngChunkByteLimit};

// libpng would allocate (and clear) each of these at its declared length.
constexpr png_byte kUnusedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf\0pCAL\0sCAL";
constexpr int kUnusedChunkCount = sizeof(kUnusedChunks) / 5;

// Gamma of the screen the decoded pixels are shown on (sRGB).
constexpr double kDisplayGamma = 2.2;

void IgnoreWarning(png_structp, png_const_charp) {}
}  // namespace

// libpng's default error output and jump, keeping the message as the
// decoder's problem first.
void PngDecoder::ErrorCallback(png_structp png, png_const_charp message)
{
    static_cast<PngDecoder*>(png_get_error_ptr(png))->NoteProblem(message);
    std::fprintf(stderr, "libpng error: %s\n", message);
    png_longjmp(png, 1);
}

void SetPngChunkByteLimit(size_t bytes) { gChunkByteLimit = bytes; }
size_t GetPngChunkByteLimit() { return gChunkByteLimit; }

PngDecoder::~PngDecoder() { Close(); }

void PngDecoder::Close()
{
    delete[] m_Rows;
    m_Rows = nullptr;
    if (m_Png != nullptr)
        png_destroy_read_struct(&m_Png, m_Info != nullptr ? &m_Info : nullptr, nullptr);
    m_Png = nullptr;
    m_Info = nullptr;
}

void PngDecoder::ReadCallback(png_structp png, png_bytep buffer, size_t count)
{
    auto* decoder = static_cast<PngDecoder*>(png_get_io_ptr(png));
    if (decoder->m_Read(decoder->m_ReadContext, buffer, count) < count)
    {
        decoder->NoteProblem(kEndsEarlyProblem);
        png_error(png, "Read Error");
    }
}

void PngDecoder::ReadHeader()
{
    m_Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &ErrorCallback, &IgnoreWarning);
    m_Info = m_Png != nullptr ? png_create_info_struct(m_Png) : nullptr;
    if (m_Info == nullptr || setjmp(*png_set_longjmp_fn(m_Png, longjmp, sizeof(jmp_buf))))
    {
        Close();
        Fail();
        return;
    }
    png_set_read_fn(m_Png, this, &ReadCallback);
    // Header sizes beyond these fail inside png_read_info, before any pixels.
    png_set_user_limits(m_Png, kImageDecodeMaxEdge, kImageDecodeMaxEdge);
    png_set_chunk_malloc_max(m_Png, GetPngChunkByteLimit());
    png_set_keep_unknown_chunks(m_Png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, kUnusedChunkCount);
    png_read_info(m_Png, m_Info);
    if (!AcceptSize(png_get_image_width(m_Png, m_Info), png_get_image_height(m_Png, m_Info)))
        png_error(m_Png, "Image too large");
}

void PngDecoder::Decode(uint8_t* destination, int rowBytes, int flags, int format)
{
    if (m_Error)
        return;
    if (setjmp(*png_set_longjmp_fn(m_Png, longjmp, sizeof(jmp_buf))) || !DecodeRows(destination, rowBytes, flags, format))
    {
        Close();
        Fail();
    }
}

bool PngDecoder::DecodeRows(uint8_t* destination, int rowBytes, int flags, int format)
{
    png_uint_32 width, height;
    int bitDepth, colorType, interlace;
    png_get_IHDR(m_Png, m_Info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    switch (format)
    {
    case kTexFormatBGRA32:
        png_set_bgr(m_Png);
        if (!hasAlpha)
            png_set_filler(m_Png, 0xFF, PNG_FILLER_AFTER);
        break;
    case kTexFormatARGB32:
        if (!hasAlpha)
            png_set_filler(m_Png, 0xFF, PNG_FILLER_BEFORE);
        png_set_swap_alpha(m_Png);
        break;
    case kTexFormatRGBA32:
        if (!hasAlpha)
            png_set_filler(m_Png, 0xFF, PNG_FILLER_AFTER);
        break;
    default:
        return false;
    }
    png_set_strip_16(m_Png);
    png_set_packing(m_Png);
    if (!m_StrictCRC)
        png_set_crc_action(m_Png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(m_Png);
    if (!(colorType & PNG_COLOR_MASK_COLOR) && bitDepth < 8)
        png_set_expand(m_Png);
    if (png_get_valid(m_Png, m_Info, PNG_INFO_tRNS))
        png_set_expand(m_Png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(m_Png);
    // The screen shows sRGB, whose gamma is 2.2: a file made for it (a gAMA
    // of 1/2.2, or an sRGB chunk, which libpng reports as that gAMA) keeps
    // its samples, and a file made for another gamma is brought to it.
    double fileGamma;
    if (png_get_gAMA(m_Png, m_Info, &fileGamma))
        png_set_gamma(m_Png, kDisplayGamma, fileGamma);
    const int passes = png_set_interlace_handling(m_Png);
    png_read_update_info(m_Png, m_Info);

    m_Rows = new uint8_t*[height];
    for (png_uint_32 i = 0; i < height; ++i)
    {
        const png_uint_32 row = (flags & kImageDecodeBottomUp) ? height - 1 - i : i;
        m_Rows[i] = destination + ptrdiff_t(row) * rowBytes;
    }
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(m_Png, m_Rows, nullptr, height);
    delete[] m_Rows;
    m_Rows = nullptr;
    png_read_end(m_Png, m_Info);
    return true;
}
