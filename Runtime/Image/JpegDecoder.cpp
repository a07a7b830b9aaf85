#include "Runtime/Image/JpegDecoder.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Image/TextureFormat.h"

// Error recovery: libjpeg's error exit, and the progress monitor when the
// scan limit is passed, longjmp back into ReadHeader or Decode, where no
// object with a destructor lives.

struct JpegErrorRecord
{
    jpeg_error_mgr manager;
    jmp_buf jump;
    jpeg_progress_mgr progress;
    int scanLimit;
    void (*standardEmit)(j_common_ptr, int); // the library's emit_message
    char problem[JMSG_LENGTH_MAX];           // the first fault of the file; empty for none
};

namespace
{
constexpr size_t kJpegSourceBufferSize = 65536;
std::atomic<int> gScanLimit{kDefaultJpegScanLimit};

struct JpegMemorySource
{
    jpeg_source_mgr manager;
    void* context;
    ImageDecoder::ReadFunction read;
    JOCTET* buffer;
    bool ranOut; // a fill got less than it asked for: the end-of-image marker was appended
};

// The last message libjpeg raised, as the record's problem unless one is kept.
void KeepMessage(j_common_ptr info)
{
    auto* record = reinterpret_cast<JpegErrorRecord*>(info->err);
    if (record->problem[0] == '\0')
        info->err->format_message(info, record->problem);
}

void JpegErrorExit(j_common_ptr info)
{
    KeepMessage(info);
    info->err->output_message(info);
    longjmp(reinterpret_cast<JpegErrorRecord*>(info->err)->jump, 1);
}

// The warnings of pixels lost or garbled, which libjpeg decodes over (a
// bad code, a marker or the file's end inside the coded data); the others
// (an unknown JFIF revision, extra bytes before a marker) leave the picture whole.
bool LosesPixels(int messageCode)
{
    switch (messageCode)
    {
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL: return true;
    default: return false;
    }
}

// The library's message output, keeping the first warning of lost pixels
// as the problem.
void JpegEmitMessage(j_common_ptr info, int level)
{
    if (level < 0 && LosesPixels(info->err->msg_code))
        KeepMessage(info);
    reinterpret_cast<JpegErrorRecord*>(info->err)->standardEmit(info, level);
}

// libjpeg calls it before each step of reading input, so a file is
// stopped at the first step of the scan past the limit.
void JpegCheckScanCount(j_common_ptr info)
{
    auto* record = reinterpret_cast<JpegErrorRecord*>(info->err);
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= record->scanLimit)
        return;
    std::snprintf(record->problem, sizeof record->problem, "the file has more than %d scans", record->scanLimit);
    ErrorString(FormatString("JPEG decoding stopped: %s", record->problem));
    longjmp(record->jump, 1);
}

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

boolean JpegFillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<JpegMemorySource*>(info->src);
    size_t count = source->read(source->context, source->buffer, kJpegSourceBufferSize);
    if (count < kJpegSourceBufferSize)
    {
        // Ends an early stream so that libjpeg finishes with what arrived.
        source->buffer[count++] = 0xFF;
        source->buffer[count++] = JPEG_EOI;
        source->ranOut = true;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = count;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    while (count > long(source->bytes_in_buffer))
    {
        count -= long(source->bytes_in_buffer);
        JpegFillInputBuffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void InitJpegMemorySource(j_decompress_ptr info, void* context, ImageDecoder::ReadFunction read)
{
    auto* source = static_cast<JpegMemorySource*>(
        info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    source->buffer = static_cast<JOCTET*>(
        info->mem->alloc_small(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, kJpegSourceBufferSize + 2));
    source->context = context;
    source->read = read;
    source->ranOut = false;
    source->manager.init_source = &JpegInitSource;
    source->manager.fill_input_buffer = &JpegFillInputBuffer;
    source->manager.skip_input_data = &JpegSkipInputData;
    source->manager.resync_to_restart = &jpeg_resync_to_restart;
    source->manager.term_source = &JpegTermSource;
    info->src = &source->manager;
    JpegFillInputBuffer(info);
}
}  // namespace

void SetJpegScanLimit(int scans) { gScanLimit = scans < 1 ? 1 : scans; }
int GetJpegScanLimit() { return gScanLimit; }

JpegDecoder::~JpegDecoder() { Close(); }

void JpegDecoder::KeepProblem()
{
    if (m_Info == nullptr || m_ErrorRecord == nullptr)
        return;
    // The appended end-of-image marker was read: the file's own data ran
    // out before its end (a whole file leaves the marker unread).
    const auto* source = reinterpret_cast<const JpegMemorySource*>(m_Info->src);
    if (source != nullptr && source->ranOut && source->manager.bytes_in_buffer < 2)
        NoteProblem(kEndsEarlyProblem);
    if (m_ErrorRecord->problem[0] != '\0')
        NoteProblem(m_ErrorRecord->problem);
}

void JpegDecoder::Close()
{
    if (m_Info != nullptr && m_Info->err != nullptr)
        jpeg_destroy_decompress(m_Info);
    ::operator delete(m_Info);
    ::operator delete(m_ErrorRecord);
    m_Info = nullptr;
    m_ErrorRecord = nullptr;
}

void JpegDecoder::ReadHeader()
{
    m_Info = static_cast<jpeg_decompress_struct*>(::operator new(sizeof(jpeg_decompress_struct)));
    m_ErrorRecord = static_cast<JpegErrorRecord*>(::operator new(sizeof(JpegErrorRecord)));
    std::memset(m_Info, 0, sizeof(jpeg_decompress_struct));
    std::memset(m_ErrorRecord, 0, sizeof(JpegErrorRecord));
    m_Info->err = jpeg_std_error(&m_ErrorRecord->manager);
    m_ErrorRecord->manager.error_exit = &JpegErrorExit;
    m_ErrorRecord->standardEmit = m_ErrorRecord->manager.emit_message;
    m_ErrorRecord->manager.emit_message = &JpegEmitMessage;
    m_ErrorRecord->progress.progress_monitor = &JpegCheckScanCount;
    m_ErrorRecord->scanLimit = GetJpegScanLimit();
    if (setjmp(m_ErrorRecord->jump))
    {
        KeepProblem();
        Close();
        Fail();
        return;
    }
    jpeg_CreateDecompress(m_Info, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    m_Info->mem->max_memory_to_use = kJpegMemoryLimit;
    m_Info->progress = &m_ErrorRecord->progress;
    InitJpegMemorySource(m_Info, m_ReadContext, m_Read);
    if (jpeg_read_header(m_Info, TRUE) != JPEG_HEADER_OK || m_Info->image_height == 0 ||
        !AcceptSize(m_Info->image_width, m_Info->image_height))
    {
        KeepProblem();
        Close();
        Fail();
    }
}

void JpegDecoder::Decode(uint8_t* destination, int rowBytes, int flags, int format)
{
    if (m_Error || m_Info == nullptr)
        return;
    if (setjmp(m_ErrorRecord->jump) || !DecodeScanlines(destination, rowBytes, flags, format))
        Fail();
    KeepProblem();
    Close();
}

namespace
{
// Where each channel of an output format sits in a pixel.
struct OutputLayout
{
    J_COLOR_SPACE colorSpace;
    int bytes, red, green, blue, alpha; // alpha -1: none
};

bool FindOutputLayout(int format, OutputLayout& layout)
{
    switch (format)
    {
    case kTexFormatRGB24: layout = {JCS_RGB, 3, 0, 1, 2, -1}; return true;
    case kTexFormatRGBA32: layout = {JCS_EXT_RGBA, 4, 0, 1, 2, 3}; return true;
    case kTexFormatARGB32: layout = {JCS_EXT_ARGB, 4, 1, 2, 3, 0}; return true;
    case kTexFormatBGR24: layout = {JCS_EXT_BGR, 3, 2, 1, 0, -1}; return true;
    case kTexFormatBGRA32: layout = {JCS_EXT_BGRA, 4, 2, 1, 0, 3}; return true;
    default: return false;
    }
}

// One row of CMYK samples as RGB in `layout`. Files with Adobe's marker
// (every print and photo editor writes one) store their samples inverted,
// 255 meaning no ink; the others store ink.
void InkRowToRgb(const JSAMPLE* cmyk, int width, bool inverted, const OutputLayout& layout, uint8_t* out)
{
    for (int x = 0; x < width; ++x, cmyk += 4, out += layout.bytes)
    {
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        const auto light = [&](int ink) { return uint8_t(((inverted ? ink : 255 - ink) * k + 127) / 255); };
        out[layout.red] = light(cmyk[0]);
        out[layout.green] = light(cmyk[1]);
        out[layout.blue] = light(cmyk[2]);
        if (layout.alpha >= 0)
            out[layout.alpha] = 255;
    }
}
}  // namespace

bool JpegDecoder::DecodeScanlines(uint8_t* destination, int rowBytes, int flags, int format)
{
    OutputLayout layout;
    if (!FindOutputLayout(format, layout))
        return false;
    // libjpeg converts four-channel files (CMYK, and YCCK to CMYK) to CMYK
    // alone: those rows go through a row of the decompressor's image pool,
    // which its release frees also after an error.
    const bool inked = m_Info->jpeg_color_space == JCS_CMYK || m_Info->jpeg_color_space == JCS_YCCK;
    m_Info->out_color_space = inked ? JCS_CMYK : layout.colorSpace;
    if (!jpeg_start_decompress(m_Info))
        return false;
    JSAMPROW inkRow = nullptr;
    if (inked)
        inkRow = m_Info->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(m_Info), JPOOL_IMAGE,
                                           m_Info->output_width * 4, 1)[0];
    const bool bottomUp = (flags & kImageDecodeBottomUp) != 0;
    while (m_Info->output_scanline < m_Info->output_height)
    {
        const JDIMENSION line = m_Info->output_scanline;
        uint8_t* row = destination + ptrdiff_t(bottomUp ? m_Info->output_height - 1 - line : line) * rowBytes;
        JSAMPROW target = inked ? inkRow : row;
        jpeg_read_scanlines(m_Info, &target, 1);
        if (inked)
            InkRowToRgb(inkRow, int(m_Info->output_width), m_Info->saw_Adobe_marker != 0, layout, row);
    }
    jpeg_finish_decompress(m_Info);
    return true;
}
