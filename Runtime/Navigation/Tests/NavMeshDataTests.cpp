// NavMeshData's stored form: the tile padding, the conversion of tile blobs
// read from a file of the other byte order, and height meshes that do not
// fit their own arrays dropped when read.
#include "Runtime/Navigation/Runtime/NavMeshTile.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"

namespace
{
NavMeshDataPtr NewData()
{
    return NavMeshDataPtr(static_cast<NavMeshData*>(Object::CreateByClassID(NavMeshData::kClassID, 0, kMemBaseObject)));
}

// Blobs in the other byte order, as a file of that order stores them.
void SwapBlobs(NavMeshData& data)
{
    for (NavMeshTileData& tile : data.m_NavMeshTiles)
    {
        // The body has to be swapped before the header: the function reads the magic and the
        // counts from the header, which must still be in native order. Reading a file goes the
        // other way round, header first.
        ASSERT_TRUE(dtNavMeshDataSwapEndian(tile.m_MeshData.data(), int(tile.m_MeshData.size())));
        ASSERT_TRUE(dtNavMeshHeaderSwapEndian(tile.m_MeshData.data()));
    }
}

UInt32 WordAt(const std::vector<UInt8>& bytes, size_t at)
{
    // The copy avoids reading a word through a pointer that may not be aligned; the bytes are
    // taken in the machine's own order.
    UInt32 word;
    std::memcpy(&word, &bytes[at], 4);
    return word;
}

class NavMeshDataTest : public NavRuntimeTest
{
};

TEST_F(NavMeshDataTest, ATileIsStoredAsItsCountItsBytesAndPaddingToFour)
{
    NavMeshDataPtr data = NewData();
    // Five bytes are no real tile, but only the stored form matters here, and a size that is no
    // multiple of four makes the padding visible.
    data->m_NavMeshTiles = {NavMeshTileData{{1, 2, 3, 4, 5}}};
    data->m_NavMeshParams.tileSize = 8.0f;
    const std::vector<UInt8> bytes = WriteStream(*data);
    // The empty name (4), the tile count (4), then the tile.
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 8 + 20 + 4 + 4 + 4);
    EXPECT_EQ(WordAt(bytes, 4), 1u);
    // The stored count is the true size 5, not the padded 8, so the reader can tell data from
    // padding.
    EXPECT_EQ(WordAt(bytes, 8), 5u);
    EXPECT_EQ(std::vector<UInt8>(bytes.begin() + 12, bytes.begin() + 20), (std::vector<UInt8>{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_EQ(WordAt(bytes, 20), 0x41000000u);  // tileSize 8

    NavMeshDataPtr read = NewData();
    // The returned position equals the whole size, so the reader stepped over the three padding
    // bytes as well.
    EXPECT_EQ(ReadStream(bytes, *read), bytes.size());
    ASSERT_EQ(read->m_NavMeshTiles.size(), 1u);
    EXPECT_EQ(read->m_NavMeshTiles[0].m_MeshData, (std::vector<UInt8>{1, 2, 3, 4, 5}));
    EXPECT_EQ(read->m_NavMeshParams.tileSize, 8.0f);
}

TEST_F(NavMeshDataTest, AllFieldsSurviveANativeRoundTrip)
{
    NavMeshDataPtr data = MakeNavMeshData(2, 1);
    AutoOffMeshLinkData link;
    link.m_Start = Vector3f(1, 2, 3);
    link.m_End = Vector3f(4, 5, 6);
    link.m_Radius = 0.5f;
    // Needs more than eight bits, so a field cut down to one byte would come back as 2.
    link.m_LinkType = 0x102;
    link.m_Area = 7;
    link.m_LinkDirection = 1;
    data->m_OffMeshLinks = {link};
    HeightMeshData heights;
    heights.vertices = {Vector3f(0, 0, 0), Vector3f(0, 1, 4), Vector3f(4, 0, 0)};
    heights.indices = {0, 1, 2};
    // A leaf for the single triangle, with first triangle 0 and count 1. It has to fit the arrays,
    // or the height mesh would be dropped on reading.
    heights.nodes = {HeightMeshBVNode{Vector3f(0, 0, 0), Vector3f(4, 1, 4), 0, 1}};
    data->m_HeightMeshes = {heights};
    data->m_Heightmaps = {HeightmapData{Vector3f(1, 2, 3), PPtr<Object>()}};
    NavMeshDataPtr read = NewData();
    const std::vector<UInt8> bytes = WriteStream(*data);
    EXPECT_EQ(ReadStream(bytes, *read), bytes.size());
    // Writing the copy again and comparing the bytes covers the fields that have no check of their
    // own below.
    EXPECT_EQ(WriteStream(*read), bytes);
    EXPECT_EQ(read->m_NavMeshTiles[1].m_MeshData, data->m_NavMeshTiles[1].m_MeshData);
    EXPECT_EQ(read->m_OffMeshLinks[0].m_LinkType, 0x102);
    EXPECT_EQ(read->m_HeightMeshes[0].nodes[0].n, 1);
    EXPECT_EQ(read->m_Heightmaps[0].position, Vector3f(1, 2, 3));
}

TEST_F(NavMeshDataTest, ASwappedFileWithAGoodBlobEndsInNativeOrderAndLoads)
{
    NavMeshDataPtr data = MakeNavMeshData(1, 1);
    // Copied before SwapBlobs, which changes the blobs in place.
    const std::vector<UInt8> native = data->m_NavMeshTiles[0].m_MeshData;
    SwapBlobs(*data);
    // The stream swaps the typed fields itself but sees a blob as plain bytes. That is why the
    // blobs had to be swapped by hand first to match a file of the other order.
    const std::vector<UInt8> bytes = WriteStream<NavMeshData, true>(*data);
    NavMeshDataPtr read = NewData();
    NavLogRecorder log;
    EXPECT_EQ(ReadStream<true>(bytes, *read, kSwapEndianess), bytes.size());
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(read->m_NavMeshTiles[0].m_MeshData, native);
    EXPECT_EQ(read->m_NavMeshParams.tileSize, 4.0f);
    EXPECT_EQ(manager().LoadData(*read), 1);
}

TEST_F(NavMeshDataTest, TheSafeReadOfSwappedDataConvertsTheBlobsToo)
{
    NavMeshDataPtr data = MakeNavMeshData(2, 1);
    const std::vector<UInt8> native = data->m_NavMeshTiles[1].m_MeshData;
    SwapBlobs(*data);
    TypeTree tree;
    // The tree is built from the same class that reads it, so the layouts agree and the byte order
    // is the one difference under test.
    data->BuildTypeTree(tree, 0);
    const std::vector<UInt8> bytes = WriteStream<NavMeshData, true>(*data);
    NavMeshDataPtr read = NewData();
    MemoryCacheReader reader(bytes);
    SafeReadTransfer transfer;
    transfer.SetupReadFrom(tree.Root(), 0, bytes.size(), kSwapEndianess);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    // This read goes by the type tree instead of straight through the stream, so it needs the blob
    // conversion on its own path.
    read->TransferSafeRead(transfer);
    transfer.GetReader().EndRead();
    ASSERT_EQ(read->m_NavMeshTiles.size(), 2u);
    // The second tile is checked, which shows that the conversion goes on past the first.
    EXPECT_EQ(read->m_NavMeshTiles[1].m_MeshData, native);
    EXPECT_EQ(read->m_NavMeshParams.walkableClimb, 0.4f);
}

TEST_F(NavMeshDataTest, ASwappedBlobWithABadMagicLogsBothConversionErrors)
{
    NavMeshDataPtr data = MakeNavMeshData(1, 1);
    SwapBlobs(*data);
    // The magic sits at the start of the header. It is damaged after SwapBlobs, because the swap
    // functions reject a wrong magic and the helper would fail.
    data->m_NavMeshTiles[0].m_MeshData[0] ^= 0xFF;
    // A blob that fails to convert has to stay exactly as it was stored, not half swapped.
    const std::vector<UInt8> stored = data->m_NavMeshTiles[0].m_MeshData;
    const std::vector<UInt8> bytes = WriteStream<NavMeshData, true>(*data);
    NavMeshDataPtr read = NewData();
    NavLogRecorder log;
    ReadStream<true>(bytes, *read, kSwapEndianess);
    // The whole log is compared, which fixes the order as well: the header is tried first, and the
    // body is still tried after that fails.
    EXPECT_EQ(log.texts, (std::vector<std::string>{"!dtNavMeshHeaderSwapEndian (&data[0])",
                                                   "!dtNavMeshDataSwapEndian (&data[0], data.size ())"}));
    EXPECT_EQ(read->m_NavMeshTiles[0].m_MeshData, stored);
    // Refused when the runtime inserts it.
    EXPECT_EQ(manager().LoadData(*read), 0);
    EXPECT_EQ(log.Count("Loading NavMesh failed - wrong format. Please rebake the NavMesh."), 1u);
}

TEST_F(NavMeshDataTest, HeightMeshesThatDoNotFitTheirArraysAreDroppedWhenRead)
{
    HeightMeshData good;
    good.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 0)};
    good.indices = {0, 1, 2};
    // Each copy breaks a single rule, so a dropped mesh points to one check.
    HeightMeshData badIndex = good, badLeaf = good, badEscape = good;
    // There are three vertices, so 2 is the highest valid index and 3 is one past the end.
    badIndex.indices = {0, 1, 3};
    // The leaf claims two triangles, which would need six indices where three exist.
    badLeaf.nodes = {HeightMeshBVNode{Vector3f(), Vector3f(), 0, 2}};
    // A negative value is a jump over that many nodes; 3 leads past the end of an array that holds
    // one.
    badEscape.nodes = {HeightMeshBVNode{Vector3f(), Vector3f(), -3, 0}};
    NavMeshDataPtr data = MakeNavMeshData(1, 1);
    data->SetName("Level");
    // The good mesh stands second, so that the messages must count stored positions: #2 and #3
    // would read differently if the numbering moved up after a drop.
    data->m_HeightMeshes = {badIndex, good, badLeaf, badEscape};
    const std::vector<UInt8> bytes = WriteStream(*data);
    NavMeshDataPtr read = NewData();
    NavLogRecorder log;
    ReadStream(bytes, *read);
    ASSERT_EQ(read->m_HeightMeshes.size(), 1u);
    EXPECT_EQ(read->m_HeightMeshes[0].indices, good.indices);
    EXPECT_EQ(log.texts, (std::vector<std::string>{
                             "Height mesh #0 of NavMesh 'Level' is invalid and was dropped. Please rebake the NavMesh.",
                             "Height mesh #2 of NavMesh 'Level' is invalid and was dropped. Please rebake the NavMesh.",
                             "Height mesh #3 of NavMesh 'Level' is invalid and was dropped. Please rebake the NavMesh.",
                         }));
}
}  // namespace
