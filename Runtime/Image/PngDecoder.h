#pragma once
// PNG decoding through libpng: any PNG becomes 8-bit RGBA-family pixels
// (ARGB32, RGBA32 or BGRA32); grey is spread to r = g = b, palettes and tRNS
// are expanded, 16-bit channels reduced to 8, interlaced files read whole.
// Bad checksums of the pixel data's chunks and those after it are ignored
// unless strict CRC is asked for (the header's chunks are always checked); a
// file cut short fails with the problem kEndsEarlyProblem, any other libpng
// error with libpng's message (printed as libpng prints it); a file gamma
// (gAMA, or the sRGB chunk's 1/2.2) is corrected towards the screen's sRGB
// gamma of 2.2, so an sRGB file keeps its samples. libpng warnings are dropped.
// Chunks the decoder never uses (text, suggested palettes, EXIF, pixel
// calibration) are skipped without being stored, so their declared lengths
// cost no memory; what libpng still allocates for one chunk (an ICC profile
// and the like) is bounded by the chunk byte limit.
//
// Threading and ownership: see ImageDecoder. The libpng structures live
// until destruction; the row pointers of a decode belong to the decoder so
// that a libpng error in the middle of the rows frees them too.
#include "Runtime/Image/ImageDecoder.h"

struct png_struct_def;
struct png_info_def;

// Most bytes libpng may allocate for one chunk's data, decompressed data
// included (0 lifts the limit). Process-wide setting; the default is
// libpng's own build default.
constexpr size_t kDefaultPngChunkByteLimit = 8000000;
void SetPngChunkByteLimit(size_t bytes);
size_t GetPngChunkByteLimit();

class PngDecoder : public ImageDecoder
{
public:
    ~PngDecoder() override;
    void ReadHeader() override;
    void Decode(uint8_t* destination, int rowBytes, int flags, int format) override;
    void SetStrictCRC(bool strict) { m_StrictCRC = strict; }

private:
    void Close();
    static void ReadCallback(png_struct_def* png, unsigned char* buffer, size_t count);
    [[noreturn]] static void ErrorCallback(png_struct_def* png, const char* message);
    bool DecodeRows(uint8_t* destination, int rowBytes, int flags, int format);

    png_struct_def* m_Png = nullptr;
    png_info_def* m_Info = nullptr;
    bool m_StrictCRC = false;
    uint8_t** m_Rows = nullptr; // one pointer a row while decoding
};
