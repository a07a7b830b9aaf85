// Database tables and cells through their wire form, and decoding that
// refuses counts and sizes the bytes cannot hold.
#include <gtest/gtest.h>

#include <functional>

#include "Kits/Net/LightweightDatabase.h"

using namespace net;

namespace
{
DatabaseTable Sample()
{
    DatabaseTable table;
    table.columns = {"Game name", "Port", "IP address", "Comment"};
    table.rows.push_back({7, {DatabaseCell::String("Arena"), DatabaseCell::Numeric(4000),
                              DatabaseCell::Binary({'1', '0', 0, 0}), DatabaseCell{}}});
    return table;
}

TEST(DatabaseTable, RoundTripsEveryKindOfCell)
{
    BitStream stream;
    Sample().Write(stream);
    DatabaseTable read;
    ASSERT_TRUE(read.Read(stream));
    const DatabaseTable expected = Sample();
    EXPECT_EQ(expected.columns, read.columns);
    ASSERT_EQ(1u, read.rows.size());
    EXPECT_EQ(7u, read.rows[0].rowId);
    for (size_t i = 0; i < expected.columns.size(); ++i)
        EXPECT_TRUE(expected.rows[0].cells[i] == read.rows[0].cells[i]) << i;
}

TEST(DatabaseTable, CountsAndSizesBeyondTheBytesAreRefused)
{
    BitStream whole;
    Sample().Write(whole);
    const size_t bytes = whole.GetNumberOfBytesUsed();
    // Every cut of the stream fails as a whole and leaves the table empty.
    for (size_t cut = 0; cut + 1 < bytes; ++cut)
    {
        BitStream part(whole.GetData(), cut);
        DatabaseTable read;
        EXPECT_FALSE(read.Read(part)) << cut;
        EXPECT_TRUE(read.columns.empty() && read.rows.empty());
    }
    // One column "x", one row 0, then the cell `cell` writes.
    auto oneCell = [](const std::function<void(BitStream&)>& cell) {
        BitStream stream;
        stream.Write(uint16_t{1});
        stream.WriteCompressedString("x");
        stream.Write(uint32_t{1});
        stream.Write(uint32_t{0});
        cell(stream);
        return stream;
    };
    BitStream manyColumns, manyRows;
    manyColumns.Write(uint16_t{0xFFFF});
    manyRows.Write(uint16_t{0});
    manyRows.Write(uint32_t{1u << 30});
    const std::pair<const char*, BitStream> cases[] = {
        {"65535 columns", manyColumns},
        {"a billion rows", manyRows},
        {"a block larger than the packet", oneCell([](BitStream& s) {
             s.Write(uint8_t{DatabaseCell::kBinary});
             s.WriteBit(false);
             s.Write(uint32_t{0x7FFFFFFF});
             s.WriteBytes("abcd", 4);
         })},
        {"an unknown cell kind", oneCell([](BitStream& s) {
             s.Write(uint8_t{9});
             s.WriteBit(true);
         })},
    };
    for (const auto& [what, bytes] : cases)
    {
        BitStream stream = bytes;
        DatabaseTable read;
        EXPECT_FALSE(read.Read(stream)) << what;
    }
}
}
