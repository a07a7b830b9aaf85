// Bit streams: the sizes and round trips of every field kind, the
// right-aligned bit fields, strings and their cap, and reads past the end.
#include <gtest/gtest.h>

#include <cmath>

#include "Kits/Net/BitStream.h"
#include "Kits/Net/NetTypes.h"

using net::BitStream;

TEST(BitStream, EachFieldKindRoundTripsWithItsSize)
{
    struct Case
    {
        const char* what;
        void (*write)(BitStream&);
        bool (*readBack)(BitStream&);
        size_t bits;
    };
    const Case cases[] = {
        {"int32", [](BitStream& s) { s.Write(int32_t(-123456)); },
         [](BitStream& s) { int32_t v = 0; return s.Read(v) && v == -123456; }, 32},
        {"uint16", [](BitStream& s) { s.Write(uint16_t(0xBEEF)); },
         [](BitStream& s) { uint16_t v = 0; return s.Read(v) && v == 0xBEEF; }, 16},
        {"uint64", [](BitStream& s) { s.Write(uint64_t(0x0123456789ABCDEFull)); },
         [](BitStream& s) { uint64_t v = 0; return s.Read(v) && v == 0x0123456789ABCDEFull; }, 64},
        {"float", [](BitStream& s) { s.Write(-2.5f); },
         [](BitStream& s) { float v = 0; return s.Read(v) && v == -2.5f; }, 32},
        {"NaN float keeps its bits", [](BitStream& s) { s.Write(std::nanf("")); },
         [](BitStream& s) { float v = 0; return s.Read(v) && std::isnan(v); }, 32},
        {"three bits", [](BitStream& s) { s.WriteBit(true); s.WriteBit(false); s.WriteBit(true); },
         [](BitStream& s) { bool a, b, c; return s.ReadBit(a) && s.ReadBit(b) && s.ReadBit(c) && a && !b && c; }, 3},
        {"a 14-bit field holds the low bits", [](BitStream& s) { s.WriteBits(0xFFFF3FFF, 14); },
         [](BitStream& s) { uint64_t v; return s.ReadBits(v, 14) && v == 0x3FFF; }, 14},
        {"byte block after one bit", [](BitStream& s) { s.WriteBit(true); s.WriteBytes("\x01\xFE\x80", 3); },
         [](BitStream& s) { bool b; uint8_t x[3]; return s.ReadBit(b) && s.ReadBytes(x, 3) && x[0] == 1 && x[1] == 0xFE && x[2] == 0x80; }, 25},
        {"string", [](BitStream& s) { s.WriteCompressedString("h\xC3\xA9llo"); },
         [](BitStream& s) { std::string t; return s.ReadCompressedString(t) && t == "h\xC3\xA9llo"; }, 16 + 6 * 8},
        {"empty string", [](BitStream& s) { s.WriteCompressedString(""); },
         [](BitStream& s) { std::string t = "x"; return s.ReadCompressedString(t) && t.empty(); }, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BitStream stream;
        c.write(stream);
        EXPECT_EQ(c.bits, stream.GetNumberOfBitsUsed());
        EXPECT_TRUE(c.readBack(stream));
        EXPECT_EQ(0u, stream.GetNumberOfUnreadBits());
    }
}

TEST(BitStream, IntegersTravelMostSignificantByteFirst)
{
    BitStream stream;
    stream.Write(int32_t(0x01020304));
    stream.Write(uint16_t(0x0506));
    const uint8_t expected[] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(6u, stream.GetNumberOfBytesUsed());
    EXPECT_TRUE(std::equal(expected, expected + 6, stream.GetData()));
}

TEST(BitStream, ReadsPastTheEndFailAndLeaveThePosition)
{
    BitStream stream;
    stream.Write(uint16_t(7));
    int32_t value = 99;
    EXPECT_FALSE(stream.Read(value));
    EXPECT_EQ(99, value);
    EXPECT_EQ(0u, stream.GetReadOffset());
    uint8_t bytes[3];
    EXPECT_FALSE(stream.ReadBytes(bytes, 3));
    EXPECT_FALSE(stream.IgnoreBytes(3));
    EXPECT_TRUE(stream.IgnoreBytes(2));
    bool bit;
    EXPECT_FALSE(stream.ReadBit(bit));
}

TEST(BitStream, StringsAreCutAtTheCapAndLongerLengthsAreRefused)
{
    BitStream stream;
    stream.WriteCompressedString(std::string(5000, 'a'));
    EXPECT_EQ(16u + 4096 * 8, stream.GetNumberOfBitsUsed());
    std::string text;
    ASSERT_TRUE(stream.ReadCompressedString(text));
    EXPECT_EQ(4096u, text.size());

    // A length claiming more bytes than follow, and more characters than the cap.
    BitStream truncated;
    truncated.Write(uint16_t(10));
    truncated.WriteBytes("abc", 3);
    EXPECT_FALSE(truncated.ReadCompressedString(text));
    EXPECT_EQ(0u, truncated.GetReadOffset());
    BitStream overlong;
    overlong.Write(uint16_t(5000));
    overlong.WriteBytes(std::string(5000, 'b').data(), 5000);
    EXPECT_FALSE(overlong.ReadCompressedString(text));
    // Multi-byte characters: 4096 of them are 8192 bytes and still fit.
    std::string wide;
    for (int i = 0; i < 4097; ++i)
        wide += "\xC3\xA9";
    BitStream accented;
    accented.WriteCompressedString(wide);
    ASSERT_TRUE(accented.ReadCompressedString(text));
    EXPECT_EQ(8192u, text.size());
}

TEST(BitStream, UnreadBitsOfAnotherStreamAreCopiedAtAnyAlignment)
{
    BitStream source;
    source.WriteBits(0x5, 3);
    source.Write(uint32_t(0xCAFEBABE));
    source.WriteBits(0x2, 2);
    bool skipped;
    source.ReadBit(skipped);
    BitStream target;
    target.WriteBit(true);
    target.WriteUnreadBitsOf(source);
    EXPECT_EQ(1u + 36, target.GetNumberOfBitsUsed());
    EXPECT_EQ(1u, source.GetReadOffset());
    uint64_t lead, bits, value, tail;
    ASSERT_TRUE(target.ReadBits(lead, 1) && target.ReadBits(bits, 2) && target.ReadBits(value, 32) &&
                target.ReadBits(tail, 2));
    EXPECT_EQ(1u, lead);
    EXPECT_EQ(1u, bits);
    EXPECT_EQ(0xCAFEBABEu, value);
    EXPECT_EQ(2u, tail);
}

TEST(SystemAddress, TextAndInvertedWireForm)
{
    net::SystemAddress address;
    ASSERT_TRUE(net::ResolveSystemAddress("127.0.0.1", 4321, address));
    EXPECT_EQ(0x7F000001u, address.ip);
    EXPECT_EQ("127.0.0.1:4321", address.ToString());
    EXPECT_FALSE(net::kUnassignedSystemAddress.IsAssigned());
    EXPECT_FALSE(net::ResolveSystemAddress("", 1, address));

    BitStream stream;
    net::WriteSystemAddress(stream, address);
    ASSERT_EQ(48u, stream.GetNumberOfBitsUsed());
    const uint8_t expected[] = {0x80, 0xFF, 0xFF, 0xFE, 0x10, 0xE1};
    EXPECT_TRUE(std::equal(expected, expected + 6, stream.GetData()));
    net::SystemAddress back;
    ASSERT_TRUE(net::ReadSystemAddress(stream, back));
    EXPECT_EQ(address, back);
    EXPECT_FALSE(net::ReadSystemAddress(stream, back));
}
