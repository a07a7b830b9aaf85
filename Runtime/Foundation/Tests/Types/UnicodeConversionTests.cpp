/*
 * Runs the UTF-8 and UTF-16 converters over tables of input, expected result, amount consumed and
 * output. The strict and lenient converters are reached through Decode and Encode, which turn the
 * moved source and target pointers into counts and strings. Those converters stop at the first
 * sequence they can't convert, whereas the text functions replace illegal UTF-8 and go on. The
 * last test follows the same replacement rules through the UTF16String constructor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Types/UTF16String.h"
#include "Runtime/Foundation/Types/UnicodeConversion.h"

namespace
{
// Holds what one decode call leaves behind; bytesRead shows where the source pointer stopped,
// which on failure is the start of the rejected sequence.
struct DecodeOutcome
{
    UnicodeConversionResult result;
    size_t bytesRead;
    std::u16string units;
};

DecodeOutcome Decode(const std::string& bytes, bool strict)
{
    // UTF-8 never decodes to more units than it has bytes, so this size is enough; the extra unit
    // keeps the buffer non-empty for empty input.
    std::vector<uint16_t> out(bytes.size() + 1);
    const uint8_t* source = reinterpret_cast<const uint8_t*>(bytes.data());
    uint16_t* target = out.data();
    DecodeOutcome outcome;
    outcome.result = DecodeUTF8ToUTF16(source, source + bytes.size(), target, strict);
    outcome.bytesRead = size_t(source - reinterpret_cast<const uint8_t*>(bytes.data()));
    // The converter advances target past what it wrote, so the range holds just the units produced
    // before any failure.
    outcome.units.assign(out.data(), target);
    return outcome;
}

struct EncodeOutcome
{
    UnicodeConversionResult result;
    size_t unitsRead;
    std::string bytes;
};

// targetSize is the room offered to the converter, which lets a row force an exhausted target. The
// buffer has one byte more, but the end pointer passed leaves it out.
EncodeOutcome Encode(const std::u16string& units, bool strict, size_t targetSize)
{
    std::vector<uint8_t> out(targetSize + 1);
    const uint16_t* begin = reinterpret_cast<const uint16_t*>(units.data());
    const uint16_t* source = begin;
    uint8_t* target = out.data();
    EncodeOutcome outcome;
    outcome.result = EncodeUTF16ToUTF8(source, begin + units.size(), target, out.data() + targetSize, strict);
    outcome.unitsRead = size_t(source - begin);
    outcome.bytes.assign(reinterpret_cast<char*>(out.data()), reinterpret_cast<char*>(target));
    return outcome;
}

std::u16string TextUnits(const std::string& bytes, bool* ok = nullptr)
{
    std::vector<uint16_t> out(bytes.size() + 1);
    // Starts at a value that is not a plausible result, so the returned text depends on the
    // converter setting the count.
    size_t count = 99;
    const bool converted = UTF8ToUTF16Text(bytes.data(), bytes.size(), out.data(), count);
    if (ok)
        *ok = converted;
    return std::u16string(out.data(), out.data() + count);
}
}

TEST(UnicodeConversion, DecodeRows)
{
    struct Row { const char* name; std::string utf8; bool strict; UnicodeConversionResult result; size_t bytesRead; std::u16string units; };
    // The successful mixed row reads 2 + 3 + 4 = 9 bytes and gives 1 + 1 + 2 = 4 units. In failing
    // rows bytesRead excludes the bad sequence: "ab" followed by two bytes of a three-byte
    // character stops at 2. Encoded surrogates are illegal even in lenient mode. A sequence cut
    // off by the end of input is reported as exhausted, not illegal, so a caller can tell missing
    // bytes from wrong ones.
    const Row rows[] = {
        {"ascii", "abc", true, kConversionOK, 3, u"abc"},
        {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true, kConversionOK, 9, u"\u00E9\u20AC\U0001F600"},
        {"highest code point", "\xF4\x8F\xBF\xBF", true, kConversionOK, 4, u"\U0010FFFF"},
        {"encoded surrogate, strict", "a\xED\xA0\x80", true, kConversionSourceIllegal, 1, u"a"},
        {"encoded surrogate, lenient", "a\xED\xA0\x80", false, kConversionSourceIllegal, 1, u"a"},
        {"truncated tail", "ab\xE2\x82", true, kConversionSourceExhausted, 2, u"ab"},
        {"overlong", "\xC0\xAF", false, kConversionSourceIllegal, 0, u""},
        {"overlong three-byte", "\xE0\x80\xAF", false, kConversionSourceIllegal, 0, u""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, kConversionSourceIllegal, 0, u""},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false, kConversionSourceIllegal, 0, u""},
        {"bad continuation", "x\xC3(", false, kConversionSourceIllegal, 1, u"x"},
        {"stray continuation", "\x80", false, kConversionSourceIllegal, 0, u""},
    };
    for (const Row& row : rows)
    {
        const DecodeOutcome outcome = Decode(row.utf8, row.strict);
        EXPECT_EQ(outcome.result, row.result) << row.name;
        EXPECT_EQ(outcome.bytesRead, row.bytesRead) << row.name;
        EXPECT_EQ(outcome.units, row.units) << row.name;
    }
}

TEST(UnicodeConversion, EncodeRows)
{
    struct Row { const char* name; std::u16string units; bool strict; size_t targetSize; UnicodeConversionResult result; size_t unitsRead; std::string utf8; };
    // A high surrogate at the very end is encoded as three bytes even in strict mode; strictness
    // matters when another unit follows it, or for a lone low surrogate. A character is written
    // whole or not at all: with 3 bytes of room, "a" leaves 2, too few for the 3-byte U+20AC, so
    // one unit is read. With 5 bytes, "ab" leaves 3 for a pair that needs 4, and neither half of
    // the pair is consumed.
    const Row rows[] = {
        {"ascii", u"abc", true, 16, kConversionOK, 3, "abc"},
        {"pair becomes four bytes", u"\u00E9\u20AC\U0001F600", true, 16, kConversionOK, 4, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"last high surrogate, strict", u"a\xD800", true, 16, kConversionOK, 2, "a\xED\xA0\x80"},
        {"last high surrogate, lenient", u"a\xD800", false, 16, kConversionOK, 2, "a\xED\xA0\x80"},
        {"unpaired high, strict", u"\xD800x", true, 16, kConversionSourceIllegal, 0, ""},
        {"unpaired high, lenient", u"\xD800x", false, 16, kConversionOK, 2, "\xED\xA0\x80x"},
        {"lone low, strict", u"a\xDC00", true, 16, kConversionSourceIllegal, 1, "a"},
        {"lone low, lenient", u"a\xDC00", false, 16, kConversionOK, 2, "a\xED\xB0\x80"},
        {"target full at a character", u"a\u20ACb", true, 3, kConversionTargetExhausted, 1, "a"},
        {"target full at a pair", u"ab\U0001F600", false, 5, kConversionTargetExhausted, 2, "ab"},
    };
    for (const Row& row : rows)
    {
        const EncodeOutcome outcome = Encode(row.units, row.strict, row.targetSize);
        EXPECT_EQ(outcome.result, row.result) << row.name;
        EXPECT_EQ(outcome.unitsRead, row.unitsRead) << row.name;
        EXPECT_EQ(outcome.bytes, row.utf8) << row.name;
    }
}

TEST(UnicodeConversion, UTF8TextReplacesEachIllegalSequenceAndKeepsTheRest)
{
    struct Row { const char* name; std::string utf8; std::u16string units; };
    // One replacement stands for the longest valid start of a sequence, so E2 82 before "c" gives
    // one U+FFFD, while ED A0 80 gives three, since A0 can't follow ED. An incomplete sequence at
    // the end is dropped without a replacement. The literals are split before "b" and "c" because
    // a hex escape would swallow those letters as further digits.
    const Row rows[] = {
        {"ascii", "Data", u"Data"},
        {"emoji", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"encoded surrogate", "a\xED\xA0\x80z", u"a\xFFFD\xFFFD\xFFFDz"},
        {"cut-short sequence inside", "a\x80" "b\xE2\x82" "c\xC0\xAF", u"a\xFFFD" "b\xFFFD" "c\xFFFD\xFFFD"},
        {"truncated tail", "ab\xF0\x9F\x98", u"ab"},
        {"illegal tail", "ab\xE2(", u"ab\xFFFD("},
    };
    for (const Row& row : rows)
    {
        bool ok = false;
        EXPECT_EQ(TextUnits(row.utf8, &ok), row.units) << row.name;
        EXPECT_TRUE(ok) << row.name;
    }
    size_t consumed = 0;
    size_t count = 0;
    uint16_t out[8];
    // The optional last argument tells how far the input was used: 2 of 4 bytes, leaving the
    // unfinished character for the caller to complete.
    UTF8ToUTF16Text("ab\xE2\x82", 4, out, count, &consumed);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(consumed, 2u);
}

TEST(UnicodeConversion, UTF16TextRoundTripsAndKeepsLoneSurrogates)
{
    const std::u16string units = u"a\u00E9\u20AC\U0001F600\xD800";
    char out[64];
    size_t byteCount = 0;
    ASSERT_TRUE(UTF16ToUTF8Text(reinterpret_cast<const uint16_t*>(units.data()), units.size(), out, byteCount));
    EXPECT_EQ(std::string(out, byteCount), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\xA0\x80");
    // Leaves out the 3 bytes of the lone surrogate, which would decode to replacements and not to
    // the original unit. The other 10 bytes give back the first 5 of the 6 units.
    EXPECT_EQ(TextUnits(std::string(out, byteCount - 3)), units.substr(0, units.size() - 1));
    // A null source is accepted only with a length of zero.
    EXPECT_TRUE(UTF16ToUTF8Text(nullptr, 0, out, byteCount));
    EXPECT_FALSE(UTF16ToUTF8Text(nullptr, 2, out, byteCount));
    EXPECT_EQ(byteCount, 0u);
}

TEST(UTF16String, ConvertsLenientlyAndOwnsNothingWhenEmpty)
{
    // Expected length is 7: one unit each for "a" and U+00E9, two for the emoji, and three
    // replacements for the encoded surrogate.
    UTF16String text("a\xC3\xA9\xF0\x9F\x98\x80\xED\xA0\x80");
    const std::u16string expected = u"a\u00E9\U0001F600\xFFFD\xFFFD\xFFFD";
    ASSERT_EQ(text.length(), int32_t(expected.size()));
    EXPECT_TRUE(text.owns());
    EXPECT_EQ(std::u16string(text.text(), text.text() + text.length()), expected);
    // An unfinished character alone yields no units, so the string ends up like one made from
    // empty text.
    UTF16String truncated("\xE2\x82");
    EXPECT_FALSE(truncated.owns());
    EXPECT_EQ(truncated.length(), 0);
}
