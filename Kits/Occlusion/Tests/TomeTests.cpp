#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Kits/Occlusion/Query.h"
#include "Kits/Occlusion/Tome.h"

namespace
{
kocc::Tome* Load(const std::vector<uint8_t>& bytes)
{
    kocc::MemoryStream stream(bytes.data(), bytes.size());
    return kocc::LoadTome(stream, static_cast<uint32_t>(bytes.size()));
}

kocc::Box MakeBox(float x, float y, float z, float half)
{
    kocc::Box box;
    box.center[0] = x, box.center[1] = y, box.center[2] = z;
    box.extent[0] = box.extent[1] = box.extent[2] = half;
    return box;
}

// Room A around x = 0, room B around x = 10, a door between them at x = 5.
kocc::TomeDescription TwoRooms()
{
    kocc::TomeDescription rooms;
    rooms.cells = {MakeBox(0, 0, 0, 5), MakeBox(10, 0, 0, 5)};
    rooms.objects = {{0, MakeBox(0, 0, 2, 1), 1}, {1, MakeBox(10, 0, 2, 1), 2}, {2, MakeBox(5, 0, 2, 1), 3},
                     {3, MakeBox(10, 0, -2, 1), 0}};
    rooms.gates = {{4, MakeBox(5, 0, 0, 1), {0, 1}}};
    return rooms;
}

// No planes: everything is in view, only the cells decide.
std::vector<int32_t> Visible(const kocc::Tome& tome, const uint32_t* gates, float x)
{
    std::vector<int32_t> objects(tome.objects.size());
    kocc::Visibility visibility;
    visibility.objects = objects.data();
    kocc::Camera camera;
    camera.position[0] = x;
    EXPECT_EQ(kocc::Query(tome, gates, camera, 0, 1, visibility), kocc::kStatusOk);
    objects.resize(static_cast<size_t>(visibility.objectCount));
    return objects;
}
} // namespace

TEST(OcclusionTome, BuildsAndLoadsItsOwnBytes)
{
    const std::vector<uint8_t> bytes = kocc::BuildTome(TwoRooms());
    ASSERT_EQ(bytes.size(), 4u * (8 + 2 * 6 + 4 * 9 + 9 + 1));
    kocc::Tome* tome = Load(bytes);
    ASSERT_NE(tome, nullptr);
    EXPECT_EQ(tome->status, kocc::kStatusOk);
    EXPECT_EQ(tome->bytes, bytes);
    ASSERT_EQ(tome->objects.size(), 4u);
    EXPECT_EQ(tome->objects[2].cellMask, 3u);
    EXPECT_EQ(tome->gates[0].userID, 4);
    EXPECT_EQ(tome->gates[0].cells[1], 1u);
    kocc::FreeTome(tome);
}

TEST(OcclusionTome, TheBuilderRefusesWhatTheFormatCannotHold)
{
    kocc::TomeDescription rooms = TwoRooms();
    rooms.gates[0].cells[1] = 2;
    EXPECT_TRUE(kocc::BuildTome(rooms).empty());
    rooms = TwoRooms();
    rooms.objects[0].cellMask = 4;
    EXPECT_TRUE(kocc::BuildTome(rooms).empty());
    rooms = TwoRooms();
    rooms.cells.resize(65);
    EXPECT_TRUE(kocc::BuildTome(rooms).empty());
}

TEST(OcclusionTome, RejectsDamageAndForeignBytes)
{
    const std::vector<uint8_t> good = kocc::BuildTome(TwoRooms());
    std::vector<std::vector<uint8_t>> bad;
    for (size_t n : {size_t(0), size_t(4), size_t(35), good.size() - 1})
        bad.emplace_back(good.begin(), good.begin() + static_cast<long>(n));
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    bad.push_back(longer);
    bad.push_back(std::vector<uint8_t>(good.size(), 0xAB));
    // Huge counts with a matching checksum: the size check refuses them.
    std::vector<uint8_t> huge = good;
    huge[24] = 0xFF, huge[25] = 0xFF, huge[26] = 0xFF, huge[27] = 0x7F;
    const uint32_t crc = kocc::Crc32(huge.data(), huge.size() - 4);
    std::memcpy(huge.data() + huge.size() - 4, &crc, 4);
    bad.push_back(huge);
    for (const std::vector<uint8_t>& bytes : bad)
        EXPECT_EQ(Load(bytes), nullptr) << bytes.size();
    for (size_t byte = 0; byte < good.size(); ++byte)
        for (int bit = 0; bit < 8; bit += 3)
        {
            std::vector<uint8_t> flipped = good;
            flipped[byte] ^= static_cast<uint8_t>(1u << bit);
            EXPECT_EQ(Load(flipped), nullptr) << byte << ":" << bit;
        }
}

TEST(OcclusionTome, RandomBytesNeverLoadOrCrash)
{
    std::mt19937 random(11);
    const std::vector<uint8_t> good = kocc::BuildTome(TwoRooms());
    for (int round = 0; round < 2000; ++round)
    {
        std::vector<uint8_t> bytes = good;
        bytes.resize(random() % (good.size() + 16));
        for (int k = random() % 6; k-- > 0 && !bytes.empty();)
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        if (bytes == good)
            continue;
        kocc::Tome* tome = Load(bytes);
        kocc::FreeTome(tome);
    }
}

TEST(OcclusionQuery, CellsReachEachOtherThroughOpenGates)
{
    kocc::Tome* tome = Load(kocc::BuildTome(TwoRooms()));
    ASSERT_NE(tome, nullptr);
    uint32_t closed = 0, open = 1;
    EXPECT_EQ(Visible(*tome, &open, 0), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Visible(*tome, nullptr, 0), (std::vector<int32_t>{0, 1, 2, 3}));
    // Closed: room B's object goes; the door object (in both) and the
    // object in no cell stay.
    EXPECT_EQ(Visible(*tome, &closed, 0), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(Visible(*tome, &closed, 10), (std::vector<int32_t>{1, 2, 3}));
    // Outside both rooms every cell is reached.
    EXPECT_EQ(Visible(*tome, &closed, 40), (std::vector<int32_t>{0, 1, 2, 3}));
    kocc::FreeTome(tome);
}

TEST(OcclusionQuery, AGateOutOfViewDoesNotPass)
{
    kocc::Tome* tome = Load(kocc::BuildTome(TwoRooms()));
    ASSERT_NE(tome, nullptr);
    // One plane (repeated over the block) keeping z >= 3: the door box
    // (z in [-1, 1]) is behind it.
    kocc::PlaneBlock block = {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {-3, -3, -3, -3}};
    std::vector<int32_t> objects(4);
    kocc::Visibility visibility;
    visibility.objects = objects.data();
    kocc::Camera camera;
    camera.planes = &block;
    camera.planeCount = 4;
    uint32_t open = 1;
    ASSERT_EQ(kocc::Query(*tome, &open, camera, 0, 1, visibility), kocc::kStatusOk);
    // Room B's object touches the plane but its cell is not reached; the
    // object in no cell lies behind the plane.
    EXPECT_EQ(visibility.buffer.reachedCells, 1u);
    ASSERT_EQ(visibility.objectCount, 2);
    EXPECT_EQ(objects[0], 0);
    EXPECT_EQ(objects[1], 2);
    kocc::FreeTome(tome);
}

TEST(OcclusionQuery, AFailingTomeFailsEveryQuery)
{
    kocc::TomeDescription rooms = TwoRooms();
    rooms.flags = kocc::kTomeFailQueries;
    kocc::Tome* tome = Load(kocc::BuildTome(rooms));
    ASSERT_NE(tome, nullptr);
    std::vector<int32_t> objects(4);
    kocc::Visibility visibility;
    visibility.objects = objects.data();
    EXPECT_EQ(kocc::Query(*tome, nullptr, kocc::Camera(), 0, 1, visibility), kocc::kStatusQueryFailed);
    kocc::FreeTome(tome);
}
