// Vertex layouts: format conversion, resizing in place and across streams,
// and the rebuilding of stored channel records.
#include <cmath>

#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"

namespace
{
// One channel of `format` and `dimension` in a fresh single-stream layout.
void MakeOneChannel(VertexData& data, UInt32 count, int channel, int format, int dimension)
{
    // Begins with the default formats and replaces one entry. Resize reads formats for the
    // channels it adds, so the others have no effect here.
    VertexChannelsLayout formats = DefaultChannelFormats();
    formats.channels[channel] = {UInt8(format), UInt8(dimension)};
    data.Resize(count, 1u << channel, 0, SingleStreamLayout(), formats);
}

// Sends values through CopyVertexChannels as one channel. The colour slot is only a carrier: its
// format and dimension are replaced on both sides, so any pair of formats can be tried.
template<class Out, class In>
std::vector<Out> Convert(const std::vector<In>& values, int fromFormat, int toFormat, int dimension)
{
    const UInt32 count = UInt32(values.size()) / dimension;
    VertexData source;
    MakeOneChannel(source, count, kShaderChannelColor, fromFormat, dimension);
    // With one channel in one stream the stride equals the channel size, so the values fit as one
    // unbroken copy.
    std::memcpy(source.GetDataPtr(), values.data(), values.size() * sizeof(In));
    std::vector<Out> out(values.size());
    // The view writes straight into `out`, which starts zeroed; a conversion that is refused
    // therefore leaves zeros.
    SingleChannelView view(out.data(), count, kShaderChannelColor, toFormat, dimension);
    CopyVertexChannels(count, 1u << kShaderChannelColor, source, view);
    return out;
}
}

TEST(VertexData, ConvertsFormats)
{
    // 0.5 * 255 + 0.5 = 128, while 1.2 and -0.3 are clamped to the ends of the range.
    EXPECT_EQ(Convert<UInt8>(std::vector<float>{0.5f, 1.2f, -0.3f, 1.0f}, kChannelFormatFloat, kChannelFormatColor, 4),
              (std::vector<UInt8>{128, 255, 0, 255}));
    // Eight values make two vertices of four components. -0.5 gives floor(-63.5 + 0.5) = -63 and
    // 0.5 gives floor(63.5 + 0.5) = 64, so halves go upwards on both sides of zero. NaN becomes 0,
    // and -3 stops at -127, not -128.
    EXPECT_EQ(Convert<SInt8>(std::vector<float>{-1.0f, 1.0f, 0.0f, -0.5f, NAN, -3.0f, 3.0f, 0.5f}, kChannelFormatFloat,
                             kChannelFormatByte, 4),
              (std::vector<SInt8>{-127, 127, 0, -63, 0, -127, 127, 64}));
    std::vector<float> halves = Convert<float>(std::vector<UInt16>{0x7C00, 0x0001, 0x8000, 0x3C00}, kChannelFormatFloat16,
                                               kChannelFormatFloat, 4);
    EXPECT_EQ(halves[0], INFINITY);
    EXPECT_EQ(halves[1], std::ldexp(1.0f, -24));
    // Negative zero compares equal to zero, so the sign bit has to be tested itself.
    EXPECT_TRUE(std::signbit(halves[2]));
    EXPECT_EQ(halves[3], 1.0f);
    EXPECT_EQ(Convert<float>(std::vector<UInt8>{255, 0, 51, 127}, kChannelFormatColor, kChannelFormatFloat, 4),
              (std::vector<float>{1.0f, 0.0f, 0.2f, 127.0f / 255.0f}));
}

TEST(VertexData, UnsupportedConversionKeepsDestinationAndLogs)
{
    LogCapture log;
    // Neither side is float, and conversions need float on at least one side. The message appears
    // once for the channel, not once per vertex or component.
    std::vector<UInt8> out = Convert<UInt8>(std::vector<UInt8>{1, 2, 3, 4}, kChannelFormatByte, kChannelFormatColor, 4);
    EXPECT_EQ(out, (std::vector<UInt8>{0, 0, 0, 0}));
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Unsupported conversion of vertex formats"}));
}

TEST(VertexData, SingleStreamResizeStaysInPlaceAndZeroesNewVertices)
{
    VertexData data;
    data.Resize(3, 0x09, 0, SingleStreamLayout(), DefaultChannelFormats()); // position + UV0
    EXPECT_EQ(data.GetStream(0).stride, 20);
    EXPECT_EQ(data.GetDataSize(), 60u);
    // The bytes run from 1 to 60 and are never zero, so kept data cannot be mistaken for cleared
    // memory.
    for (UInt32 i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = UInt8(i + 1);
    data.Resize(5, 0x09, 0, SingleStreamLayout(), DefaultChannelFormats());
    EXPECT_EQ(data.GetDataSize(), 100u);
    for (UInt32 i = 0; i < 60; ++i)
        ASSERT_EQ(data.GetDataPtr()[i], UInt8(i + 1)) << i;
    // Runs 16 bytes past the 100 bytes of data: the block has zeroed padding there that
    // GetDataSize does not count.
    for (UInt32 i = 60; i < 116; ++i)
        ASSERT_EQ(data.GetDataPtr()[i], 0) << i;
    // A vertex count of zero frees the block but is still a valid layout request.
    data.Resize(0, 0x09, 0, SingleStreamLayout(), DefaultChannelFormats());
    EXPECT_EQ(data.GetDataPtr(), nullptr);
}

// Growing from one vertex to two moves stream 1 from offset 16 to 32. The block can't simply be
// extended, so Resize has to copy each channel to its new place.
TEST(VertexData, TwoStreamResizeMovesStreamOneToItsBoundary)
{
    VertexData data;
    data.Resize(1, 0x0D, 0, TwoStreamLayout(), DefaultChannelFormats()); // position | colour, UV0
    EXPECT_EQ(data.GetStream(0).stride, 12);
    EXPECT_EQ(data.GetStream(1).stride, 12);
    EXPECT_EQ(data.GetStream(1).offset, 16u);
    Vector3f position(1, 2, 3);
    std::memcpy(data.GetChannelPointer(kShaderChannelVertex), &position, 12);
    data.GetChannelPointer(kShaderChannelColor)[0] = 77;
    data.Resize(2, 0x0D, 0, TwoStreamLayout(), DefaultChannelFormats());
    EXPECT_EQ(data.GetStream(1).offset, 32u); // 2 x 12 rounded up to 16
    EXPECT_EQ(data.GetDataSize(), 56u);
    EXPECT_EQ(std::memcmp(data.GetChannelPointer(kShaderChannelVertex), &position, 12), 0);
    EXPECT_EQ(data.GetChannelPointer(kShaderChannelColor)[0], 77);
    // Byte 12 is the colour of the second vertex, which had no old data and must read as zero.
    EXPECT_EQ(data.GetChannelPointer(kShaderChannelColor)[12], 0);
}

// Offsets start as 0, 12, 24 and 32 with a stride of 48. Without the 12-byte normal, UV0 and the
// tangent each move down by 12 and the stride falls to 36.
TEST(VertexData, RemovingAChannelCompactsItsStream)
{
    VertexData data;
    data.Resize(2, 0x8B, 0, SingleStreamLayout(), DefaultChannelFormats()); // position, normal, UV0, tangent
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).offset, 32);
    // Nothing is added, so the remaining channels keep the formats they already have.
    data.Resize(2, 0, 0x02, SingleStreamLayout(), DefaultChannelFormats());
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).offset, 12);
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).offset, 20);
    EXPECT_FALSE(data.HasChannel(kShaderChannelNormal));
    EXPECT_EQ(data.GetStream(0).stride, 36);
}

TEST(VertexData, SwapEndianReversesFloatAndHalfComponentsOnly)
{
    VertexData data;
    VertexChannelsLayout formats = DefaultChannelFormats();
    formats.channels[kShaderChannelTexCoord0] = {kChannelFormatFloat16, 2};
    data.Resize(1, 0x0D, 0, SingleStreamLayout(), formats);
    const UInt8 before[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    std::memcpy(data.GetDataPtr(), before, 20);
    data.SwapEndianData();
    // The three floats are reversed in groups of four and the two halves in groups of two. Bytes
    // 13 to 16 are the colour, whose one-byte components have no byte order.
    const UInt8 after[20] = {4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9, 13, 14, 15, 16, 18, 17, 20, 19};
    EXPECT_EQ(std::memcmp(data.GetDataPtr(), after, 20), 0);
}

namespace
{
// A stored vertex record with any number of channel records.
struct StoredVertexRecord
{
    // The transfer names below are the keys under which VertexData reads its own record, which
    // lets a test store combinations that VertexData itself would not write.
    UInt32 channels = 0, count = 0;
    std::vector<ChannelInfo> records;
    std::vector<UInt8> bytes;
    static const char* GetTypeString() { return "VertexData"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(channels, "m_CurrentChannels");
        transfer.Transfer(count, "m_VertexCount");
        transfer.Transfer(records, "m_Channels");
        SInt32 size = SInt32(bytes.size());
        transfer.TransferTypeless(&size, "m_DataSize");
        transfer.TransferTypelessData(size, bytes.data());
    }
};

// Writes the record into memory and reads the same bytes back as a VertexData, so the real loading
// path is exercised.
void ReadRecord(StoredVertexRecord& record, VertexData& data)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransfer out(0);
    out.SetupWrite(writer);
    record.Transfer(out);
    // Writing has to be completed before the reader is built on `bytes`, or the reader could miss
    // buffered data.
    out.CompleteWriting();
    MemoryCacheReader reader(bytes);
    StreamReadTransfer in(0);
    in.GetReader().InitRead(reader, 0, bytes.size());
    data.Transfer(in);
    in.GetReader().EndRead();
}
}

TEST(VertexData, SixStoredChannelsPutTheTangentInChannelSeven)
{
    StoredVertexRecord record;
    record.count = 1;
    record.channels = 0x07 | 0x20;
    // The fields are stream, offset, format, dimension. The sixth record becomes channel 7,
    // turning bit 5 of the mask into bit 7 (0x27 to 0x87), and the colour is stored with three
    // components.
    record.records = {{0, 0, 0, 3}, {0, 12, 0, 3}, {0, 24, 2, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 28, 0, 4}};
    record.bytes.assign(44, 0); // 12 + 12 + colour widened to 4 + 16
    VertexData data;
    ReadRecord(record, data);
    EXPECT_FALSE(data.ReadWasRejected());
    EXPECT_EQ(data.GetChannelMask(), 0x87u);
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).dimension, 4);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).dimension, 4);
    // 12 + 12 + 4 = 28: the offset counts the colour at its widened size.
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).offset, 28);
}

// Without channel records the mask alone describes the layout, in default formats. Position and
// tangent take 12 + 16 = 28 bytes, so two vertices need 56.
TEST(VertexData, OldestRecordsMoveBitFiveToTheTangent)
{
    StoredVertexRecord record;
    record.count = 2;
    record.channels = 0x01 | 0x20;
    record.bytes.assign(2 * 28, 0);
    VertexData data;
    ReadRecord(record, data);
    EXPECT_EQ(data.GetChannelMask(), 0x81u);
    EXPECT_EQ(data.GetDataSize(), 56u);
}

TEST(VertexData, InconsistentStoredRecordsAreRejected)
{
    struct Case
    {
        const char* what;
        ChannelInfo position;
        size_t bytes;
    };
    // The first three entries fail on the channel record itself. The last two have a valid record
    // for one 12-byte position, and only the data size of 8 or 16 disagrees.
    const Case cases[] = {
        {"format beyond the table", {0, 0, 9, 3}, 12},
        {"five components", {0, 0, 0, 5}, 20},
        {"a fifth stream", {4, 0, 0, 3}, 12},
        {"data shorter than the layout", {0, 0, 0, 3}, 8},
        {"data longer than the layout", {0, 0, 0, 3}, 16},
    };
    for (const Case& c : cases)
    {
        StoredVertexRecord record;
        record.count = 1;
        record.channels = 1;
        // Eight records select the one-to-one reading of channels; the seven left at their
        // defaults count as absent.
        record.records.assign(8, ChannelInfo());
        record.records[0] = c.position;
        record.bytes.assign(c.bytes, 0xAB);
        VertexData data;
        ReadRecord(record, data);
        EXPECT_TRUE(data.ReadWasRejected()) << c.what;
        EXPECT_EQ(data.GetVertexCount(), 0u) << c.what;
        EXPECT_EQ(data.GetDataPtr(), nullptr) << c.what;
    }
}

// Three records match none of the accepted counts (none, six or eight). The stored mask is then
// dropped too, although it names a channel.
TEST(VertexData, UnknownChannelCountLogsAndReadsNoChannels)
{
    LogCapture log;
    StoredVertexRecord record;
    record.channels = 1;
    record.records.assign(3, ChannelInfo());
    VertexData data;
    ReadRecord(record, data);
    EXPECT_EQ(data.GetChannelMask(), 0u);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Unknown shader channel count"}));
}

TEST(VertexData, LayoutHelpersPackChannelsInIndexOrder)
{
    ChannelInfo out[kShaderChannelCount];
    EXPECT_EQ(BuildSingleStreamChannelLayout(13, DefaultChannelFormats(), out), 24u); // position, colour, UV0
    EXPECT_EQ(out[kShaderChannelColor].offset, 12);
    EXPECT_EQ(out[kShaderChannelTexCoord0].offset, 16);
    VertexChannelsLayout halves = DefaultChannelFormats();
    halves.channels[kShaderChannelTexCoord0] = {kChannelFormatFloat16, 2};
    // Position comes from the first format set with 12 bytes and UV0 from the second as two halves
    // with 4, giving a stride of 16.
    EXPECT_EQ(BuildMixedChannelLayout(0x01, DefaultChannelFormats(), 0x08, halves, out), 16u);
    UInt8 offsets[kShaderChannelCount] = {};
    // 12 + 12 + 16 = 40; the tangent follows the normal directly because the channels between them
    // are not in the mask.
    EXPECT_EQ(ComputeChannelOffsets(0x83, DefaultChannelFormats(), offsets), 40u);
    EXPECT_EQ(offsets[kShaderChannelTangent], 24);
}
