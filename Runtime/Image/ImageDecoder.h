#pragma once
// Image file decoders: a decoder is given a byte source, reads the file's
// header at once to learn the picture's size, and then decodes once into a
// caller-supplied buffer of 8-bit channels. PngDecoder (libpng) and
// JpegDecoder (libjpeg-turbo) derive from ImageDecoder. Any codec failure
// sets the error flag and zeroes the size; decoding then does nothing.
// What was wrong with a file is kept as text for a caller that reports it
// (the data builder names the file and the fault): why it failed, or the
// damage a decode completed over and still succeeded with.
//
// Threading: a decoder is used by one thread for one load.
// Ownership: the decoder owns its codec state; the source bytes and the
// destination stay the caller's and must outlive the decoder's calls.
#include <cstddef>
#include <cstdint>
#include <string>

// Decode flags.
enum ImageDecodeFlags
{
    kImageDecodeBottomUp = 0x01, // file row 0 goes to the last destination row
};

// Largest picture (width x height) a decoder accepts; a header claiming more
// fails before anything is allocated for its pixels. Process-wide setting.
constexpr uint64_t kDefaultImageDecodePixelLimit = 8192ull * 8192ull;
void SetImageDecodePixelLimit(uint64_t pixels);
uint64_t GetImageDecodePixelLimit();
// Largest edge a decoder accepts (the largest texture edge).
constexpr uint32_t kImageDecodeMaxEdge = 16384;

class ImageDecoder
{
public:
    // Delivers up to `count` bytes into `buffer`; answers how many arrived.
    typedef size_t (*ReadFunction)(void* context, void* buffer, size_t count);

    ImageDecoder() = default;
    virtual ~ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Stores the source and reads the header.
    virtual void SetReadCallback(void* context, ReadFunction read);
    virtual void ReadHeader() = 0;
    // Decodes into `destination` (rows `rowBytes` apart, `GetHeight` rows)
    // in `format` (a TextureFormat); flags from ImageDecodeFlags.
    virtual void Decode(uint8_t* destination, int rowBytes, int flags, int format) = 0;

    // A block of bytes as the source; null bytes fail (size 0 x 0).
    void SetMemorySource(const void* bytes, uint32_t size);

    bool HasError() const { return m_Error; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // The first fault found in the file: the codec's message, or one of the
    // texts below; empty for a sound file. A decoder that succeeded may hold
    // one too: a JPEG that ends early or holds corrupt data decodes as far
    // as it goes.
    const std::string& GetProblem() const { return m_Problem; }

    // The problem of data that stops before the picture does (a cut file).
    static constexpr const char* kEndsEarlyProblem = "the data ends before the picture does (the file is cut short)";

protected:
    void Fail();
    // Keeps `problem` unless an earlier one is kept.
    void NoteProblem(const char* problem);
    // False (and the decoder failed) when the header's size is over the limits.
    bool AcceptSize(uint32_t width, uint32_t height);

    bool m_Error = false;
    std::string m_Problem;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    void* m_ReadContext = nullptr;
    ReadFunction m_Read = nullptr;

    struct MemorySource
    {
        const uint8_t* bytes = nullptr;
        uint64_t remaining = 0;
    };
    MemorySource m_Memory;

    static size_t ReadFromMemory(void* source, void* buffer, size_t count);
};
