/*
 * Checks text helpers that need no file system: splitting, comparing, trimming, and converting
 * versions, numbers and hex bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Files/Paths/StringUtility.h"

namespace
{
    TEST(StringUtility, SplitHonoursTheMaximum)
    {
        struct Case
        {
            const char* text;
            int maximum;
            std::vector<std::string> pieces;
        };
        // A maximum of 0 means no limit and drops empty pieces. Otherwise the last piece keeps the
        // rest unsplit: a,,b with 2 gives a and then ,b.
        const Case cases[] = {
            {"a,b,c", 2, {"a", "b,c"}},
            {"a,,b", 0, {"a", "b"}},
            {"a,,b", 2, {"a", ",b"}},
            {"a,b", 1, {"a,b"}},
            {"", 0, {}},
        };
        for (const Case& c : cases)
        {
            std::vector<std::string> out;
            Split(c.text, ',', out, c.maximum);
            EXPECT_EQ(out, c.pieces) << c.text << " max " << c.maximum;
        }
    }

    TEST(StringUtility, ParseVersionNumberPacksDigits)
    {
        // Decimal digits are stored as hex digits: 5.2.1f1 becomes 05, 2, 1, then 8 for f, then
        // 001. The letters a, b and p give 4, 6 and A. Missing parts count as zero and a missing
        // letter as f, but empty text gives plain 0.
        const std::pair<const char*, uint32_t> cases[] = {
            {"5.2.1f1", 0x05218001}, {"5", 0x05008000}, {"10.0.0b2", 0x10006002}, {"19.1.0a1", 0x19104001},
            {"", 0}, {"5.2.1p123", 0x0521A123},
        };
        for (const auto& [text, value] : cases)
            EXPECT_EQ(ParseVersionNumber(text), value) << text;
    }

    TEST(StringUtility, ComparisonsAndTrimming)
    {
        EXPECT_EQ(StrICmp("BatchMode", "batchmode"), 0);
        EXPECT_LT(StrCmp("a", "b"), 0);
        EXPECT_GT(StrCmp("\xff", "a"), 0); // bytes compare unsigned
        EXPECT_TRUE(BeginsWith("mem:/x", "mem:"));
        EXPECT_TRUE(BeginsWith("x", ""));
        EXPECT_EQ(Trim("  a b  ", " "), "a b");
        EXPECT_EQ(Trim("   ", " "), "");
        // An empty set of characters trims nothing.
        EXPECT_EQ(Trim(" a ", ""), " a ");
        EXPECT_EQ(AppendWithSeparator("a", ", ", ""), "a");
        EXPECT_EQ(AppendWithSeparator("a", ", ", "b"), "a, b");
    }

    TEST(StringUtility, NumbersAndHex)
    {
        int consumed = 0;
        EXPECT_FLOAT_EQ(StringToFloat("-12.25x", &consumed), -12.25f);
        // The six characters of -12.25 are used, and parsing stops at the x.
        EXPECT_EQ(consumed, 6);
        EXPECT_EQ(StringToInt("42abc"), 42);
        EXPECT_EQ(IntToString(-7), "-7");
        const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
        EXPECT_EQ(BytesToHexString(bytes, 3), "00ab7f");
        unsigned char back[3] = {};
        // The count is in output bytes, so 3 reads six digits, in either case.
        HexStringToBytes("00AB7f", 3, back);
        EXPECT_EQ(std::memcmp(back, bytes, 3), 0);
    }
}
