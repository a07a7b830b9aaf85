// The area table: its defaults, the index check, and reading stored tables
// of other sizes and an old default name.
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"

namespace
{
// A stored "areas" table of any length.
struct StoredAreas
{
    // This is the sole field transferred, so the stream has the same layout as that of a
    // NavMeshAreas and can be read into one, whatever the length.
    std::vector<NavMeshAreaData> areas;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(areas, "areas", 0x800);
    }
};

// The result owns the object and gives it back through NavObjectDeleter, as it was made by the
// object factory and not by a plain new. The table already holds its defaults here; the tests
// don't reset it.
std::unique_ptr<NavMeshAreas, NavObjectDeleter> NewAreas()
{
    return std::unique_ptr<NavMeshAreas, NavObjectDeleter>(
        static_cast<NavMeshAreas*>(Object::CreateByClassID(NavMeshAreas::kClassID, 0, kMemBaseObject)));
}

TEST(NavMeshAreasTest, TheResetTableAndItsIndexCheck)
{
    auto areas = NewAreas();
    EXPECT_EQ(areas->GetArea(0).name, "Walkable");
    EXPECT_EQ(areas->GetArea(1).name, "Not Walkable");
    EXPECT_EQ(areas->GetArea(2).name, "Jump");
    EXPECT_EQ(areas->GetArea(3).name, "");
    EXPECT_EQ(areas->GetAreaCost(2), 2.0f);
    EXPECT_EQ(areas->GetAreaCost(31), 1.0f);
    NavLogRecorder log;
    // 32 is the first index past the table. It yields a cost of 0 and a single logged error
    // instead of a read beyond the end.
    EXPECT_EQ(areas->GetAreaCost(32), 0.0f);
    EXPECT_EQ(log.texts, std::vector<std::string>{"Index out of bounds"});
}

TEST(NavMeshAreasTest, StoredTablesOfOtherSizesUseAtMostTheFirst32)
{
    StoredAreas stored;
    // Costs start at 10 so that none equals a default: area 0 must read 10 and area 31 must read
    // 41, while areas 32 to 39 are ignored.
    for (int i = 0; i < 40; ++i)
        stored.areas.push_back(NavMeshAreaData{"Area" + std::to_string(i), float(i + 10)});
    stored.areas[0].name = "Default";
    auto areas = NewAreas();
    ReadStream(WriteStream(stored), *areas);
    EXPECT_EQ(areas->GetArea(0).name, "Walkable");
    EXPECT_EQ(areas->GetAreaCost(0), 10.0f);
    EXPECT_EQ(areas->GetArea(31).name, "Area31");
    EXPECT_EQ(areas->GetAreaCost(31), 41.0f);
    // Always written with 32 areas.
    EXPECT_EQ(WriteStream(*areas)[0], 32);

    // Fewer stored areas leave the others as they were; another name of area 0 stays.
    stored.areas.resize(2);
    stored.areas[0].name = "Ground";
    // A fresh table is needed, because the first one now holds "Area2" in slot 2 where this check
    // expects the default "Jump".
    auto few = NewAreas();
    ReadStream(WriteStream(stored), *few);
    EXPECT_EQ(few->GetArea(0).name, "Ground");
    EXPECT_EQ(few->GetAreaCost(1), 11.0f);
    EXPECT_EQ(few->GetArea(2).name, "Jump");
    EXPECT_EQ(few->GetAreaCost(2), 2.0f);
}

TEST(NavMeshAreasTest, ANameIsStoredAsItsLengthItsCharactersAndPaddingThenTheCost)
{
    StoredAreas stored;
    // The first three rows have known name lengths, which fixes the offset at which the fourth
    // starts.
    stored.areas = {NavMeshAreaData{"Walkable", 1}, NavMeshAreaData{"Not Walkable", 1}, NavMeshAreaData{"Jump", 2},
                    NavMeshAreaData{"Swamp", 3}};
    auto areas = NewAreas();
    ReadStream(WriteStream(stored), *areas);
    const std::vector<UInt8> bytes = WriteStream(*areas);
    // Count, then "Walkable" (4 + 8 + 4), "Not Walkable" (4 + 12 + 4), "Jump" (4 + 4 + 4).
    const size_t at = 4 + 16 + 20 + 12;
    // The length 5 comes first, then the five letters and three zero bytes up to a multiple of
    // four. The last four bytes are the float 3.0 (0x40400000) in little-endian order.
    const std::vector<UInt8> expected = {5, 0, 0, 0, 'S', 'w', 'a', 'm', 'p', 0, 0, 0, 0x00, 0x00, 0x40, 0x40};
    EXPECT_EQ(std::vector<UInt8>(bytes.begin() + at, bytes.begin() + at + expected.size()), expected);
}
}  // namespace
