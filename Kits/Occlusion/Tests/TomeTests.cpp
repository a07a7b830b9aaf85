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

TEST(OcclusionQuery, ABoxReachesTheViewThroughReachedCellsOrOutsideThemAll)
{
    kocc::Tome* tome = Load(kocc::BuildTome(TwoRooms()));
    ASSERT_NE(tome, nullptr);
    std::vector<int32_t> objects(4);
    kocc::Visibility visibility;
    visibility.objects = objects.data();
    uint32_t closed = 0;
    ASSERT_EQ(kocc::Query(*tome, &closed, kocc::Camera(), 0, 1, visibility), kocc::kStatusOk);
    EXPECT_EQ(visibility.tome, tome);
    struct Case
    {
        float x, z, half;
        bool reaches;
    };
    const Case cases[] = {
        {0, 0, 1, true},    // room A, the camera's
        {10, 0, 1, false},  // room B only, behind the shut door
        {5, 0, 1, true},    // across the door: in both
        {10, 40, 1, true},  // in no room
    };
    for (const Case& c : cases)
    {
        const float center[3] = {c.x, 0, c.z}, extent[3] = {c.half, c.half, c.half};
        EXPECT_EQ(kocc::TouchesReachedCells(*tome, visibility.buffer, center, extent), c.reaches) << c.x << " " << c.z;
    }
    kocc::FreeTome(tome);
}

// A sun straight down over a floor: what lies above the floor casts onto
// it, what lies beside or under it does not; without a direction only the
// planes decide.
TEST(OcclusionCasters, ADirectionalRegionKeepsTheBoxesWhoseShadowsMeetAReceiver)
{
    kocc::Visibility camera; // no tome: the receivers are the boxes given
    const float floor[6] = {-3, -1, -3, 3, 0, 3};
    const float down[3] = {0, -1, 0};
    std::vector<uint8_t> region(kocc::kCasterRegionBytes);
    kocc::BuildCasterRegion(region.data(), camera, nullptr, 0, down, floor, 1);
    struct Case
    {
        float x, y, z;
        bool casts;
    };
    const Case cases[] = {
        {0, 5, 0, true},     // above
        {3.4f, 5, 0, true},  // its edge over the floor's edge
        {4, 5, 0, false},    // beside
        {0, -4, 0, false},   // under: its shadow falls away from the floor
        {0, -0.5f, 0, true}, // inside the floor
    };
    const float extent[3] = {0.5f, 0.5f, 0.5f};
    for (const Case& c : cases)
    {
        const float center[3] = {c.x, c.y, c.z};
        EXPECT_EQ(kocc::CasterRegionAccepts(region.data(), center, extent), c.casts) << c.x << " " << c.y;
    }
    // No direction (a spot or point light): the region keeps what its planes keep.
    const kocc::PlaneBlock aboveZero = {{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}}; // y >= 0
    kocc::BuildCasterRegion(region.data(), camera, &aboveZero, 4, nullptr, floor, 1);
    const float beside[3] = {40, 5, 0}, under[3] = {0, -4, 0};
    EXPECT_TRUE(kocc::CasterRegionAccepts(region.data(), beside, extent));
    EXPECT_FALSE(kocc::CasterRegionAccepts(region.data(), under, extent));
}

// More receivers than the work buffer holds: the last box grows over the
// rest, so a caster over the last receiver given is still kept.
TEST(OcclusionCasters, ReceiversPastTheBuffersRoomStillReceive)
{
    kocc::Visibility camera;
    const int count = 5000;
    std::vector<float> boxes;
    for (int i = 0; i < count; ++i)
    {
        const float x = float(i) * 10.0f;
        boxes.insert(boxes.end(), {x, -1, -1, x + 1, 0, 1});
    }
    const float down[3] = {0, -1, 0};
    std::vector<uint8_t> region(kocc::kCasterRegionBytes);
    kocc::BuildCasterRegion(region.data(), camera, nullptr, 0, down, boxes.data(), count);
    const float extent[3] = {0.2f, 0.2f, 0.2f};
    const float overLast[3] = {float(count - 1) * 10.0f + 0.5f, 5, 0}, overFirst[3] = {0.5f, 5, 0};
    const float aside[3] = {0.5f, 5, 20};
    EXPECT_TRUE(kocc::CasterRegionAccepts(region.data(), overLast, extent));
    EXPECT_TRUE(kocc::CasterRegionAccepts(region.data(), overFirst, extent));
    EXPECT_FALSE(kocc::CasterRegionAccepts(region.data(), aside, extent));
}
