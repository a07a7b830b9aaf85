#pragma once
// JPEG decoding through libjpeg-turbo's 6b API: the output colour spaces of
// libjpeg-turbo write RGB24, RGBA32, ARGB32, BGR24 or BGRA32 straight into
// the destination rows; a CMYK or YCCK file (print work) is decoded to CMYK
// a row at a time and converted to RGB, opaque. The source is read in 64 KiB blocks; a stream that
// ends early gets an end-of-image marker appended, so a cut file decodes as
// far as it goes. libjpeg's messages are printed through its standard
// output_message. The decompressor is released at the end of Decode.
// The problem a decode keeps (ImageDecoder::GetProblem), also when it
// succeeds: kEndsEarlyProblem for a file whose data ran out, else the first
// libjpeg error or warning of lost pixels (a bad code, a marker inside the
// coded data).
// A file with more scans than the scan limit fails with a logged error:
// every scan of a multi-scan file is a pass over all its coefficients, so a
// small file that repeats its scans would otherwise decode for minutes.
//
// Threading and ownership: see ImageDecoder.
#include "Runtime/Image/ImageDecoder.h"

struct jpeg_decompress_struct;
struct JpegErrorRecord;

// Largest working memory libjpeg may ask for on one decode (bytes).
constexpr long kJpegMemoryLimit = 256l * 1024 * 1024;

// Most scans a JPEG may have (>= 1): a progressive file from a usual encoder
// has about ten. Process-wide setting.
constexpr int kDefaultJpegScanLimit = 100;
void SetJpegScanLimit(int scans);
int GetJpegScanLimit();

class JpegDecoder : public ImageDecoder
{
public:
    ~JpegDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* destination, int rowBytes, int flags, int format) override;

private:
    void Close();
    // The problem the source and the error record saw, kept before Close.
    void KeepProblem();
    bool DecodeScanlines(uint8_t* destination, int rowBytes, int flags, int format);

    jpeg_decompress_struct* m_Info = nullptr;
    JpegErrorRecord* m_ErrorRecord = nullptr;
};
