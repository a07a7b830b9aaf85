/*
 * Holds what the decoders share: the process-wide pixel limit, the byte source and the error
 * state. Setting a source runs the derived class's ReadHeader before the call returns, so size or
 * failure is known at once.
 */
#include "Runtime/Image/ImageDecoder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

namespace
{
// Atomic, so changing the limit on one thread while another reads it is no data race.
std::atomic<uint64_t> gPixelLimit{kDefaultImageDecodePixelLimit};
}

void SetImageDecodePixelLimit(uint64_t pixels) { gPixelLimit = pixels; }
uint64_t GetImageDecodePixelLimit() { return gPixelLimit; }

void ImageDecoder::SetReadCallback(void* context, ReadFunction read)
{
    m_ReadContext = context;
    m_Read = read;
    ReadHeader();
}

void ImageDecoder::SetMemorySource(const void* bytes, uint32_t size)
{
    if (bytes == nullptr)
    {
        NoteProblem("there is no data");
        Fail();
        return;
    }
    m_Memory.bytes = static_cast<const uint8_t*>(bytes);
    m_Memory.remaining = size;
    // The context points into this object, so the source stays reachable for later reads.
    SetReadCallback(&m_Memory, &ReadFromMemory);
}

size_t ImageDecoder::ReadFromMemory(void* source, void* buffer, size_t count)
{
    auto* memory = static_cast<MemorySource*>(source);
    // With 10 bytes left and 16 asked for, 10 arrive; at the end the answer is 0.
    const size_t n = size_t(std::min<uint64_t>(memory->remaining, count));
    std::memcpy(buffer, memory->bytes, n);
    memory->bytes += n;
    memory->remaining -= n;
    return n;
}

void ImageDecoder::Fail()
{
    m_Error = true;
    m_Width = 0;
    m_Height = 0;
}

void ImageDecoder::NoteProblem(const char* problem)
{
    if (m_Problem.empty())
        m_Problem = problem;
}

bool ImageDecoder::AcceptSize(uint32_t width, uint32_t height)
{
    // The product is taken in 64 bits. 16384 x 16384 passes the edge test but exceeds the default
    // pixel limit.
    if (width == 0 || height == 0 || width > kImageDecodeMaxEdge || height > kImageDecodeMaxEdge ||
        uint64_t(width) * height > GetImageDecodePixelLimit())
    {
        NoteProblem(("the picture's size, " + std::to_string(width) + " x " + std::to_string(height) +
                     ", is over the decoder's limits").c_str());
        return false;
    }
    m_Width = int32_t(width);
    m_Height = int32_t(height);
    return true;
}
