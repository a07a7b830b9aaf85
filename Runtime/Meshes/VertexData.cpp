/*
 * Keeps vertex channels in one memory block divided into streams, and works out from channel masks
 * and formats where each channel lies. UpdateStreams rewrites the description alone (channels,
 * streams, counts and sizes); a caller that holds data must then bring the block into line with
 * it. Resize does this by extending the block when the layout is unchanged, and otherwise by
 * copying from the old description to the new one. CopyChannels takes plain channel and stream
 * tables, so resizing, filtered copying and copying between objects share it. Loading rebuilds the
 * description from stored records and replaces invalid ones with an empty layout.
 */
#include "Runtime/Meshes/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Foundation/Color/Half.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Serialize/ByteSwap.h"

namespace
{
// Zeroed bytes kept after the vertex data. m_DataSize does not include them, so each allocation
// has to add them.
constexpr size_t kBlockPadding = 16;
constexpr size_t kBlockAlignment = 32;
constexpr float kSignedByteScale = 0.007874016f; // 1 / 127

// Gives the next multiple of 16: 12 becomes 16, 16 stays and 24 becomes 32.
UInt32 RoundUp16(UInt64 value) { return UInt32((value + 15) & ~UInt64(15)); }

VertexChannelsLayout MakeDefaultFormats()
{
    VertexChannelsLayout layout;
    // Indexed by channel number. Colour is four bytes and the rest are floats, so the default
    // sizes are 12, 12, 4, four times 8, and 16 bytes.
    const UInt8 dimensions[kShaderChannelCount] = {3, 3, 4, 2, 2, 2, 2, 4};
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = {UInt8(c == kShaderChannelColor ? kChannelFormatColor : kChannelFormatFloat), dimensions[c]};
    return layout;
}

// Clears the padding as well as the data. Resize counts on this: vertices and channels without an
// old value are left as allocated and must read as zero.
UInt8* AllocateBlock(size_t dataSize)
{
    size_t size = dataSize + kBlockPadding;
    auto* block = static_cast<UInt8*>(KYVEX_MALLOC_ALIGNED(kMemVertexData, size, kBlockAlignment));
    std::memset(block, 0, size);
    return block;
}

UInt8 FloatToColorByte(float v)
{
    if (!(v > 0.0f)) // negative or NaN
        return 0;
    if (v > 1.0f)
        return 255;
    // Adding 0.5 before truncating rounds to nearest. The clamp above limits the sum to 255.5,
    // which still truncates to 255.
    return UInt8(v * 255.0f + 0.5f);
}

// Rounds to nearest with halves toward +infinity, as the unsigned rule does;
// floor replaces the "subtract 0.99999994 then truncate" form, which is one
// too low at exact negative integers.
SInt8 FloatToSignedByte(float v)
{
    // NaN has to leave first: it would pass both the comparison and std::max, and converting it to
    // an integer is undefined.
    if (std::isnan(v))
        return 0;
    if (v > 1.0f)
        return 127;
    // Limits the result to -127, so the range is symmetric and -128 is not produced.
    v = std::max(v, -1.0f);
    return SInt8(std::floor(v * 127.0f + 0.5f));
}

// Converts one component into a float; false for a format that has no float form.
bool ReadAsFloat(int format, const UInt8* source, float& value)
{
    switch (format)
    {
    case kChannelFormatFloat: std::memcpy(&value, source, 4); return true;
    case kChannelFormatFloat16:
    {
        // Read through memcpy because a component inside a vertex need not be aligned for its
        // type.
        uint16_t half;
        std::memcpy(&half, source, 2);
        value = HalfToFloat(half);
        return true;
    }
    case kChannelFormatColor: value = float(*source) / 255.0f; return true;
    case kChannelFormatByte: value = float(SInt8(*source)) * kSignedByteScale; return true;
    default: return false;
    }
}

// Any known format can become float, and float can become a colour or signed byte. There is no
// conversion into half floats. Equal formats don't need this test, as CopyChannels handles them
// before asking.
bool IsSupportedConversion(int from, int to)
{
    if (to == kChannelFormatFloat)
        return from >= 0 && from < kChannelFormatCount;
    return from == kChannelFormatFloat && (to == kChannelFormatColor || to == kChannelFormatByte);
}

// Converts by way of float. It expects a pair accepted by IsSupportedConversion: the result of
// ReadAsFloat is not looked at, and the last branch takes any remaining target to be a signed
// byte.
void ConvertComponent(int from, int to, const UInt8* source, UInt8* dest)
{
    float value = 0.0f;
    ReadAsFloat(from, source, value);
    if (to == kChannelFormatFloat)
        std::memcpy(dest, &value, 4);
    else if (to == kChannelFormatColor)
        *dest = FloatToColorByte(value);
    else
        *dest = UInt8(FloatToSignedByte(value));
}

void CopySameFormat(UInt32 count, const UInt8* source, UInt32 sourceStride, UInt8* dest, UInt32 destStride,
                    UInt32 copyBytes, UInt32 destBytes)
{
    for (UInt32 v = 0; v < count; ++v, source += sourceStride, dest += destStride)
    {
        // A constant size lets the compiler replace memcpy with a few moves; 4, 8 and 12 bytes are
        // one, two and three floats.
        switch (copyBytes)
        {
        case 4: std::memcpy(dest, source, 4); break;
        case 8: std::memcpy(dest, source, 8); break;
        case 12: std::memcpy(dest, source, 12); break;
        default: std::memcpy(dest, source, copyBytes); break;
        }
        // The destination may have more components than the source. Two floats copied into four
        // write 8 bytes and clear the other 8.
        if (destBytes > copyBytes)
            std::memset(dest + copyBytes, 0, destBytes - copyBytes);
    }
}
}

const VertexStreamsLayout& SingleStreamLayout()
{
    static const VertexStreamsLayout layout{{kAllChannelsMask, 0, 0, 0}};
    return layout;
}

const VertexStreamsLayout& TwoStreamLayout()
{
    // 0x83 puts position, normal and tangent (bits 0, 1 and 7) in stream 0; 0x7C puts colour and
    // the four UV sets (bits 2 to 6) in stream 1.
    static const VertexStreamsLayout layout{{0x83, 0x7C, 0, 0}};
    return layout;
}

const VertexChannelsLayout& DefaultChannelFormats()
{
    static const VertexChannelsLayout layout = MakeDefaultFormats();
    return layout;
}

// Copies the channels that are both present in the source and asked for. Passing the source's own
// stream masks and formats back to UpdateStreams keeps each one in its stream and format.
VertexData::VertexData(const VertexData& source, UInt32 channelMask)
{
    UInt32 mask = source.m_CurrentChannels & channelMask;
    UpdateStreams(source.m_VertexCount, mask, 0, source.GetStreamChannelMasks(), source.GetChannelFormatsAndDimensions());
    // A source without a block, or with no vertices, still passes on its layout; there is just
    // nothing to allocate.
    if (source.m_Data == nullptr || m_VertexCount == 0)
        return;
    AllocateData(m_DataSize);
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyVertexChannels(m_VertexCount, mask, source, *this);
}

// Describes the channels of the old set minus removeChannels plus addChannels; a channel in both
// masks stays. It neither allocates nor moves data, so until the caller acts m_Data still has the
// old layout.
void VertexData::UpdateStreams(UInt32 vertexCount, UInt32 addChannels, UInt32 removeChannels,
                               const VertexStreamsLayout& streams, const VertexChannelsLayout& formats)
{
    const UInt32 old = m_CurrentChannels;
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    UInt64 running = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        // Taking out the channels already placed gives a channel listed for two streams to the
        // first one. A channel that no stream lists is dropped.
        UInt32 mask = (addChannels | (old & ~removeChannels)) & streams.masks[s] & ~m_CurrentChannels;
        stream.channelMask = mask;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        UInt32 stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            channel.stream = UInt8(s);
            channel.offset = UInt8(stride);
            // Only added channels take their format from `formats`; kept ones reuse what
            // m_Channels already holds. That is why the entries are not cleared before this loop.
            if (addChannels & (1u << c))
            {
                channel.format = formats.channels[c].format;
                channel.dimension = formats.channels[c].dimension;
            }
            stride += GetChannelSize(channel);
        }
        stream.stride = UInt8(stride);
        // Aligns where a stream starts, not where it ends. Two vertices with strides 12 and 12 end
        // stream 0 at 24, start stream 1 at 32 and give a total of 56 with no trailing gap.
        running = RoundUp16(running);
        stream.offset = UInt32(running);
        m_VertexSize += stride;
        running += UInt64(vertexCount) * stride;
    }
    // Absent channels go back to the default record. Stale offsets would otherwise make equal
    // layouts look different in Resize and give GetChannelPointer a channel that is not there.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo();
    m_DataSize = UInt32(running);
}

void VertexData::Resize(UInt32 vertexCount, UInt32 addChannels, UInt32 removeChannels,
                        const VertexStreamsLayout& streams, const VertexChannelsLayout& formats)
{
    // UpdateStreams overwrites the description, while the copy further down still needs to know
    // where the old data lies.
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::copy(m_Channels, m_Channels + kShaderChannelCount, oldChannels);
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, oldStreams);
    const UInt32 oldMask = m_CurrentChannels, oldCount = m_VertexCount, oldSize = m_DataSize;
    UInt8* oldData = m_Data;

    UpdateStreams(vertexCount, addChannels, removeChannels, streams, formats);
    if (vertexCount == 0)
    {
        Deallocate();
        return;
    }
    // The stream comparison includes offsets. A single stream starts at 0 whatever the count, so
    // it can stay in place; with two streams a new count usually moves the second one and forces
    // the copy below.
    if (oldData != nullptr && std::equal(oldChannels, oldChannels + kShaderChannelCount, m_Channels) &&
        std::equal(oldStreams, oldStreams + kMaxVertexStreams, m_Streams))
    {
        m_Data = static_cast<UInt8*>(
            ReallocateMemory(oldData, m_DataSize + kBlockPadding, kBlockAlignment, kMemVertexData, 0, __FILE__, __LINE__));
        // Starts at the old data size, not at the old block's end, so the former padding is
        // cleared too. Growing from 60 to 100 bytes clears bytes 60 to 115: the new vertices and
        // the new padding.
        if (oldSize < m_DataSize + kBlockPadding)
            std::memset(m_Data + oldSize, 0, m_DataSize + kBlockPadding - oldSize);
        return;
    }
    m_Data = AllocateBlock(m_DataSize);
    if (oldData != nullptr)
    {
        // Copies the vertices and channels found both before and after. A kept channel whose
        // format was changed through addChannels is converted on the way.
        CopyChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldChannels, oldStreams, oldData,
                     m_Channels, m_Streams, m_Data);
        // The old block is the source of the copy, so it can't be released earlier.
        KYVEX_FREE(kMemVertexData, oldData);
    }
}

// Exchanges the blocks by pointer and copies no vertices. The description must travel with its
// block, so state added to the class has to be swapped here as well.
void VertexData::Swap(VertexData& other)
{
    std::swap_ranges(m_Channels, m_Channels + kShaderChannelCount, other.m_Channels);
    std::swap_ranges(m_Streams, m_Streams + kMaxVertexStreams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_ReadRejected, other.m_ReadRejected);
}

// Drops the current block before allocating, so its contents are lost; Resize is the way to keep
// them. The new block is zeroed.
void VertexData::AllocateData(size_t size)
{
    Deallocate();
    m_Data = AllocateBlock(size);
}

void VertexData::Deallocate()
{
    if (m_Data != nullptr)
        KYVEX_FREE(kMemVertexData, m_Data);
    // Clearing the pointer makes a second call harmless. The layout and the counts stay as they
    // were.
    m_Data = nullptr;
}

// Together with GetStreamChannelMasks this gives UpdateStreams what it needs to reproduce the
// present layout.
VertexChannelsLayout VertexData::GetChannelFormatsAndDimensions() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return layout;
}

VertexStreamsLayout VertexData::GetStreamChannelMasks() const
{
    VertexStreamsLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.masks[s] = m_Streams[s].channelMask;
    return layout;
}

// Returns the channel's address in the first vertex; later vertices follow at the stride of its
// stream. The result is null when the channel is absent or no block exists. `channel` must be a
// valid index, as it is used unchecked.
UInt8* VertexData::GetChannelPointer(int channel)
{
    const ChannelInfo& info = m_Channels[channel];
    if (m_Data == nullptr || !info.IsValid())
        return nullptr;
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

const UInt8* VertexData::GetChannelPointer(int channel) const
{
    // The cast is sound because the non-const version only reads members.
    return const_cast<VertexData*>(this)->GetChannelPointer(channel);
}

// Reverses the bytes of each component in place, so a second call restores the original. The
// description is not changed.
void VertexData::SwapEndianData()
{
    if (m_Data == nullptr)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        if (stream.stride == 0)
            continue;
        for (UInt32 v = 0; v < m_VertexCount; ++v)
        {
            UInt8* vertex = m_Data + stream.offset + size_t(v) * stream.stride;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                const ChannelInfo& channel = m_Channels[c];
                if ((stream.channelMask & (1u << c)) == 0)
                    continue;
                int size = GetVertexFormatSize(channel.format);
                // One-byte components have no byte order.
                if (size < 2)
                    continue;
                // Reverses component by component: turning a whole three-float channel around at
                // once would also swap x and z.
                for (int k = 0; k < channel.dimension; ++k)
                    std::reverse(vertex + channel.offset + k * size, vertex + channel.offset + (k + 1) * size);
            }
        }
    }
}

// Rebuilds the layout from the stored records. Records that a layout cannot
// hold (unknown format, more than four components, a fifth stream) and data
// sizes beyond 2 GB reject the record: it reads as empty.
void VertexData::RebuildFromStoredChannels(const std::vector<ChannelInfo>& stored)
{
    // m_CurrentChannels and m_VertexCount have to hold the stored values by now, since both are
    // read below. The vertex data is not touched here.
    m_ReadRejected = false;
    ChannelInfo channels[kShaderChannelCount];
    UInt32 current = m_CurrentChannels;
    // Without records the mask is all there is. Bits 0 to 4 keep their meaning and bit 5 was the
    // tangent, so 0x21 becomes 0x81. `channels` stays empty, which leads to the default formats
    // further down.
    if (stored.empty())
        current = (current & 0x1F) | ((current & 0x20) ? 0x80 : 0);
    else if (stored.size() == 6)
    {
        // With six records the first five keep their numbers and the sixth is the tangent, now
        // channel 7. Channels 5 and 6 remain absent.
        std::copy(stored.begin(), stored.begin() + 5, channels);
        channels[kShaderChannelTangent] = stored[5];
        // A byte colour takes up four bytes even when the record says three, and the offsets after
        // it depend on that.
        if (channels[kShaderChannelColor].format == kChannelFormatColor)
            channels[kShaderChannelColor].dimension = 4;
    }
    else if (stored.size() == kShaderChannelCount)
        std::copy(stored.begin(), stored.end(), channels);
    else
    {
        ObjectLogError("Unknown shader channel count");
        current = 0;
    }

    VertexStreamsLayout streams;
    VertexChannelsLayout formats = DefaultChannelFormats();
    UInt32 present = 0;
    // Takes the stream, format and dimension from each record but not its offset: UpdateStreams
    // computes the offsets again from the channel order.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = channels[c];
        if (channel.dimension == 0)
            continue;
        if (channel.format >= kChannelFormatCount || channel.dimension > kMaxChannelDimension || channel.stream >= kMaxVertexStreams)
            m_ReadRejected = true;
        else
        {
            streams.masks[channel.stream] |= 1u << c;
            formats.channels[c] = {channel.format, channel.dimension};
            present |= 1u << c;
        }
    }
    // Empties the old state so that UpdateStreams finds no channels to carry over. The arguments
    // it receives then decide the layout alone.
    std::fill(m_Channels, m_Channels + kShaderChannelCount, ChannelInfo());
    m_CurrentChannels = 0;
    const UInt32 vertexCount = m_VertexCount;
    if (m_ReadRejected)
    {
        // Removing all channels with no vertices leaves a consistent empty description, so later
        // readers don't need a special case.
        UpdateStreams(0, 0, kAllChannelsMask, VertexStreamsLayout(), formats);
        return;
    }
    // Usable records take precedence over the stored mask, which serves only when no record
    // describes a channel.
    if (present != 0)
        UpdateStreams(vertexCount, present, UInt32(~present), streams, formats);
    else
        UpdateStreams(vertexCount, current, 0, SingleStreamLayout(), DefaultChannelFormats());
    // Needs m_VertexSize, so it follows UpdateStreams. It recomputes the size in 64 bits because
    // m_DataSize holds 32, and it allows 16 bytes per stream for the rounding of stream starts.
    if (UInt64(vertexCount) * m_VertexSize + 16 * kMaxVertexStreams > UInt64(INT32_MAX))
    {
        m_ReadRejected = true;
        UpdateStreams(0, 0, kAllChannelsMask, VertexStreamsLayout(), formats);
    }
}

// Copies channel by channel, so the two sides may differ in stream, offset, stride, format and
// dimension. The buffers must not overlap and both must hold vertexCount vertices, as neither is
// checked. A channel missing on either side is skipped.
void CopyChannels(UInt32 vertexCount, UInt32 channelMask, const ChannelInfo* sourceChannels, const StreamInfo* sourceStreams,
                  const UInt8* source, const ChannelInfo* destChannels, const StreamInfo* destStreams, UInt8* dest)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = destChannels[c];
        if ((channelMask & (1u << c)) == 0 || !from.IsValid() || !to.IsValid())
            continue;
        const UInt32 sourceStride = sourceStreams[from.stream].stride;
        const UInt32 destStride = destStreams[to.stream].stride;
        const UInt8* in = source + sourceStreams[from.stream].offset + from.offset;
        UInt8* out = dest + destStreams[to.stream].offset + to.offset;
        // Surplus source components are dropped; surplus destination components are set to zero in
        // both branches below.
        const int components = std::min(from.dimension, to.dimension);
        if (from.format == to.format)
        {
            const UInt32 size = UInt32(GetVertexFormatSize(from.format));
            CopySameFormat(vertexCount, in, sourceStride, out, destStride, size * components, size * to.dimension);
            continue;
        }
        if (!IsSupportedConversion(from.format, to.format))
        {
            // Reported once per channel, and that channel's destination bytes stay as they are.
            // The remaining channels are still copied.
            ObjectLogError("Unsupported conversion of vertex formats");
            continue;
        }
        const int inSize = GetVertexFormatSize(from.format), outSize = GetVertexFormatSize(to.format);
        for (UInt32 v = 0; v < vertexCount; ++v, in += sourceStride, out += destStride)
        {
            for (int k = 0; k < components; ++k)
                ConvertComponent(from.format, to.format, in + k * inSize, out + k * outSize);
            // With three source and four destination components this clears the fourth. With equal
            // counts the size is zero and nothing is written.
            std::memset(out + components * outSize, 0, size_t(to.dimension - components) * outSize);
        }
    }
}

// Does nothing when either side has no block, as with an object of zero vertices. vertexCount is
// not compared with the counts of the two objects.
void CopyVertexChannels(UInt32 vertexCount, UInt32 channelMask, const VertexData& source, VertexData& dest)
{
    if (source.GetDataPtr() == nullptr || dest.GetDataPtr() == nullptr)
        return;
    CopyChannels(vertexCount, channelMask, source.GetChannels(), source.GetStreams(), source.GetDataPtr(),
                 dest.GetChannels(), dest.GetStreams(), dest.GetDataPtr());
}

// Writes starting values to a range of vertices: 0xFF bytes for colour, which is opaque white in
// the byte format, and zero for the rest. A range that reaches past the last vertex is cut off
// there.
void FillDefaultVertexValues(UInt32 firstVertex, UInt32 count, UInt32 channelMask, VertexData& data)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        UInt8* base = data.GetChannelPointer(c);
        if ((channelMask & (1u << c)) == 0 || base == nullptr)
            continue;
        const UInt32 stride = data.GetChannelStride(c), size = GetChannelSize(data.GetChannel(c));
        const int value = c == kShaderChannelColor ? 0xFF : 0;
        for (UInt32 v = firstVertex; v < firstVertex + count && v < data.GetVertexCount(); ++v)
            std::memset(base + size_t(v) * stride, value, size);
    }
}

// Describes a caller's buffer as one tightly packed channel, so CopyVertexChannels can read or
// write it. The view doesn't own the buffer, which must outlive it and must not be freed through
// it.
void MakeSingleChannelView(VertexData& view, void* buffer, UInt32 vertexCount, int channel, int format, int dimension)
{
    // The pointer is overwritten without being freed, so the view must not own a block when it
    // comes in.
    view.m_Data = nullptr;
    std::fill(view.m_Channels, view.m_Channels + kShaderChannelCount, ChannelInfo());
    std::fill(view.m_Streams, view.m_Streams + kMaxVertexStreams, StreamInfo());
    const UInt32 stride = UInt32(GetVertexFormatSize(format)) * UInt32(dimension);
    view.m_Channels[channel] = {0, 0, UInt8(format), UInt8(dimension)};
    view.m_Streams[0] = {1u << channel, 0, UInt8(stride)};
    view.m_VertexSize = stride;
    view.m_CurrentChannels = 1u << channel;
    view.m_VertexCount = vertexCount;
    view.m_DataSize = vertexCount * stride;
    view.m_Data = static_cast<UInt8*>(buffer);
}

// Returns the stride of the chosen channels packed in index order. `offsets` may be null when only
// the stride is wanted; entries of channels outside the mask are not written.
UInt32 ComputeChannelOffsets(UInt32 channelMask, const VertexChannelsLayout& formats, UInt8* offsets)
{
    UInt32 stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        if (offsets != nullptr)
            offsets[c] = UInt8(stride);
        stride += UInt32(GetVertexFormatSize(formats.channels[c].format)) * formats.channels[c].dimension;
    }
    return stride;
}

// Packs the channels of both masks into stream 0 in index order, so channels of the two sets can
// alternate. Entries of `out` outside both masks are left as they were.
UInt32 BuildMixedChannelLayout(UInt32 maskA, const VertexChannelsLayout& formatsA, UInt32 maskB,
                               const VertexChannelsLayout& formatsB, ChannelInfo out[kShaderChannelCount])
{
    UInt32 stride = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const UInt32 bit = 1u << c;
        if (((maskA | maskB) & bit) == 0)
            continue;
        // A channel in both masks takes its format from the first set and is counted once.
        const FormatAndDimension& f = (maskA & bit) ? formatsA.channels[c] : formatsB.channels[c];
        out[c] = {0, UInt8(stride), f.format, f.dimension};
        stride += UInt32(GetVertexFormatSize(f.format)) * f.dimension;
    }
    return stride;
}

UInt32 BuildSingleStreamChannelLayout(UInt32 channelMask, const VertexChannelsLayout& formats, ChannelInfo out[kShaderChannelCount])
{
    // With an empty second mask each channel comes from the first set, so passing the same formats
    // twice has no effect.
    return BuildMixedChannelLayout(channelMask, formats, 0, formats, out);
}
