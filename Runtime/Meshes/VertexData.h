#pragma once
// VertexData: the vertices of a mesh. Up to eight channels (position,
// normal, colour, four UV sets, tangent), each with its own component format
// and number of components, interleaved in up to four streams inside one
// memory block. Streams start at multiples of 16 bytes; inside a stream the
// present channels lie in channel-index order without gaps. The block is
// allocated 16 bytes larger than the data, 32-byte aligned and zero-filled.
//
// Also here: the conversion copy between layouts, byte-order swapping, views
// over a caller's single-channel buffer and the single-stream layout helpers
// of dynamic geometry.
//
// Threading: a VertexData belongs to one thread at a time (the main thread,
// or the render thread through a SharedMeshData reference it holds).
// Ownership: the block belongs to the VertexData (never to a view).

#include <cstddef>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializeTypes.h"
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

constexpr UInt32 kAllChannelsMask = 0xFF;
constexpr int kMaxChannelDimension = 4;

struct StreamInfo
{
    UInt32 channelMask = 0;
    UInt32 offset = 0; // bytes from the start of the block (multiple of 16)
    UInt8 stride = 0;  // bytes per vertex
    bool operator==(const StreamInfo& o) const { return channelMask == o.channelMask && offset == o.offset && stride == o.stride; }
};

struct FormatAndDimension
{
    UInt8 format = 0;
    UInt8 dimension = 0;
};

// Channel masks of the four streams.
struct VertexStreamsLayout
{
    UInt32 masks[kMaxVertexStreams] = {0, 0, 0, 0};
};
// (format, dimension) of the eight channels.
struct VertexChannelsLayout
{
    FormatAndDimension channels[kShaderChannelCount];
};

const VertexStreamsLayout& SingleStreamLayout();  // stream 0 = 0xFF
const VertexStreamsLayout& TwoStreamLayout();     // 0x83 | 0x7C
const VertexChannelsLayout& DefaultChannelFormats();

class VertexData
{
public:
    VertexData() = default;
    // A copy restricted to the channels of mask, with the source's streams
    // and formats.
    VertexData(const VertexData& source, UInt32 channelMask);
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;
    ~VertexData() { Deallocate(); }

    // Recomputes the layout; the block is not touched.
    void UpdateStreams(UInt32 vertexCount, UInt32 addChannels, UInt32 removeChannels,
                       const VertexStreamsLayout& streams, const VertexChannelsLayout& formats);
    // New layout with the data moved into it (kept in place when no record changes).
    void Resize(UInt32 vertexCount, UInt32 addChannels, UInt32 removeChannels,
                const VertexStreamsLayout& streams, const VertexChannelsLayout& formats);
    void Swap(VertexData& other);
    void AllocateData(size_t size);
    void Deallocate();

    VertexChannelsLayout GetChannelFormatsAndDimensions() const;
    VertexStreamsLayout GetStreamChannelMasks() const;
    // Reverses float and half components of every vertex (files of the other byte order).
    void SwapEndianData();

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    bool HasChannel(int channel) const { return m_Channels[channel].dimension != 0; }
    UInt32 GetChannelMask() const { return m_CurrentChannels; }
    UInt32 GetVertexCount() const { return m_VertexCount; }
    UInt32 GetDataSize() const { return m_DataSize; }
    UInt64 GetVertexSize() const { return m_VertexSize; }
    UInt8* GetDataPtr() { return m_Data; }
    const UInt8* GetDataPtr() const { return m_Data; }
    UInt32 GetChannelStride(int channel) const { return m_Streams[m_Channels[channel].stream].stride; }
    // Address of the channel in the first vertex (null without data or channel).
    UInt8* GetChannelPointer(int channel);
    const UInt8* GetChannelPointer(int channel) const;

    // True when the last read found the stored record inconsistent (bad
    // channel records or a data size that is not the layout's); the vertex
    // data is then empty.
    bool ReadWasRejected() const { return m_ReadRejected; }

    static const char* GetTypeString() { return "VertexData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    friend void MakeSingleChannelView(VertexData& view, void* buffer, UInt32 vertexCount, int channel, int format, int dimension);
    void RebuildFromStoredChannels(const std::vector<ChannelInfo>& stored);

    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    UInt64 m_VertexSize = 0;
    UInt8* m_Data = nullptr;
    UInt32 m_CurrentChannels = 0;
    UInt32 m_VertexCount = 0;
    UInt32 m_DataSize = 0;
    bool m_ReadRejected = false;
};

// Copies the channels of mask for vertexCount vertices from one layout into
// another, converting formats (see VertexData.cpp for the rules).
void CopyChannels(UInt32 vertexCount, UInt32 channelMask, const ChannelInfo* sourceChannels, const StreamInfo* sourceStreams,
                  const UInt8* source, const ChannelInfo* destChannels, const StreamInfo* destStreams, UInt8* dest);
void CopyVertexChannels(UInt32 vertexCount, UInt32 channelMask, const VertexData& source, VertexData& dest);
// Colour bytes 0xFF, every other channel 0, for vertices [first, first + count).
void FillDefaultVertexValues(UInt32 firstVertex, UInt32 count, UInt32 channelMask, VertexData& data);

// A VertexData over a caller's buffer that holds one channel (stream 0,
// offset 0). The view never owns or frees the buffer: release it with
// ReleaseSingleChannelView before it goes away.
void MakeSingleChannelView(VertexData& view, void* buffer, UInt32 vertexCount, int channel, int format, int dimension);
class SingleChannelView : public VertexData
{
public:
    SingleChannelView(void* buffer, UInt32 vertexCount, int channel, int format, int dimension)
    {
        MakeSingleChannelView(*this, buffer, vertexCount, channel, format, dimension);
    }
    ~SingleChannelView() { m_Data = nullptr; }
};

// Single-stream layouts of dynamic geometry; each returns the stride.
UInt32 BuildSingleStreamChannelLayout(UInt32 channelMask, const VertexChannelsLayout& formats, ChannelInfo out[kShaderChannelCount]);
UInt32 BuildMixedChannelLayout(UInt32 maskA, const VertexChannelsLayout& formatsA, UInt32 maskB,
                               const VertexChannelsLayout& formatsB, ChannelInfo out[kShaderChannelCount]);
UInt32 ComputeChannelOffsets(UInt32 channelMask, const VertexChannelsLayout& formats, UInt8* offsets);

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels");
    transfer.Transfer(m_VertexCount, "m_VertexCount");
    std::vector<ChannelInfo> channels(m_Channels, m_Channels + kShaderChannelCount);
    transfer.Transfer(channels, "m_Channels");
    const UInt32 blockSize = m_Data != nullptr ? m_DataSize : 0;
    if (transfer.IsReading())
        RebuildFromStoredChannels(channels);

    SInt32 dataSize = transfer.IsReading() || m_Data == nullptr ? 0 : SInt32(m_DataSize);
    transfer.TransferTypeless(&dataSize, "m_DataSize");
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(dataSize, m_Data);
        return;
    }
    // Stored data must fill the layout exactly (an absent field counts as 0
    // bytes); anything else would let channel views reach outside the block.
    if (m_ReadRejected || UInt32(dataSize) != m_DataSize)
    {
        transfer.TransferTypelessData(dataSize, nullptr);
        m_ReadRejected = true;
        VertexStreamsLayout none;
        UpdateStreams(0, 0, kAllChannelsMask, none, DefaultChannelFormats());
        Deallocate();
        return;
    }
    // A block of the same size is read over (its padding is still zero).
    if (blockSize != UInt32(dataSize) || dataSize == 0)
    {
        Deallocate();
        if (dataSize > 0)
            AllocateData(size_t(dataSize));
    }
    transfer.TransferTypelessData(dataSize, m_Data);
}
