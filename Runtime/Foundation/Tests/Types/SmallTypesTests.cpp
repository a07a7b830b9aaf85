#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Types/DateTime.h"
#include "Runtime/Foundation/Types/UTF16String.h"
#include "Runtime/Foundation/Types/UnicodeConversion.h"
#include "Runtime/Foundation/Types/WeakPtrSharedData.h"

TEST(UTF16String, EmptyTextOwnsNothing)
{
    UTF16String empty("");
    EXPECT_EQ(empty.text(), nullptr);
    EXPECT_EQ(empty.length(), 0);
    EXPECT_FALSE(empty.owns());
}

TEST(UTF16String, ConvertsAndCopiesOwnedUnits)
{
    UTF16String data("Data");
    ASSERT_TRUE(data.owns());
    ASSERT_EQ(data.length(), 4);
    EXPECT_EQ(data.text()[0], u'D');
    EXPECT_EQ(data.text()[3], u'a');

    UTF16String copy(data);
    EXPECT_TRUE(copy.owns());
    EXPECT_NE(copy.text(), data.text());
    EXPECT_EQ(0, std::memcmp(copy.text(), data.text(), 4 * sizeof(uint16_t)));

    UTF16String assigned("x");
    assigned = UTF16String("");
    EXPECT_FALSE(assigned.owns());
    EXPECT_EQ(assigned.length(), 0);
}

TEST(UTF16String, BorrowsManagedUnits)
{
    const uint16_t units[] = {u'h', u'i'};
    UTF16String text("owned first");
    text.SetFromManagedString(units, 2);
    EXPECT_EQ(text.text(), units);
    EXPECT_EQ(text.length(), 2);
    EXPECT_FALSE(text.owns());
    text.SetFromManagedString(nullptr, 5);
    EXPECT_EQ(text.text(), nullptr);
    EXPECT_EQ(text.length(), 0);
}

TEST(UnicodeConversion, Cases)
{
    struct Case { const char* name; const char* utf8; bool ok; std::u16string expected; };
    const Case cases[] = {
        {"ascii", "Data", true, u"Data"},
        {"two-byte", "\xC3\xA9", true, u"\u00E9"},
        {"three-byte", "\xE2\x82\xAC", true, u"\u20AC"},
        {"surrogate pair", "\xF0\x9F\x98\x80", true, u"\U0001F600"},
        {"bad continuation", "a\xC3(", false, u""},
        {"truncated", "\xE2\x82", false, u""},
        {"overlong", "\xC0\xAF", false, u""},
        {"encoded surrogate", "\xED\xA0\x80", false, u""},
        {"stray continuation", "\x80", false, u""},
    };
    for (const Case& c : cases)
    {
        uint16_t out[16];
        size_t count = 99;
        EXPECT_EQ(ConvertUTF8toUTF16(c.utf8, std::strlen(c.utf8), out, count), c.ok) << c.name;
        ASSERT_EQ(count, c.expected.size()) << c.name;
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(out[i], c.expected[i]) << c.name;
    }
    UTF16String invalid("\xE2\x82");
    EXPECT_FALSE(invalid.owns());
    EXPECT_EQ(invalid.length(), 0);
}

TEST(DateTime, PacksSecondsIntoItsFields)
{
    DateTime zero;
    EXPECT_EQ(zero.highSeconds, 0);
    EXPECT_EQ(zero.lowSeconds, 0u);

    DateTime t = DateTimeFromSeconds(0x0000123456789ABCull);
    EXPECT_EQ(t.highSeconds, 0x1234);
    EXPECT_EQ(t.reserved, 0);
    EXPECT_EQ(t.lowSeconds, 0x56789ABCu);
    EXPECT_EQ(DateTimeFromSeconds(0xFFFF123456789ABCull), t); // bits above 47 dropped
}

namespace
{
struct WatchedRecord : WeakPtrSharedData
{
    WatchedRecord(MemLabelIdentifier label, bool* destroyed) : WeakPtrSharedData(label), destroyed(destroyed) {}
    ~WatchedRecord() override { *destroyed = true; }
    bool* destroyed;
};
}

TEST(WeakPtrSharedData, LastReleaseDestroys)
{
    bool destroyed = false;
    WatchedRecord* record = KYVEX_NEW(WatchedRecord, kMemDefault)(kMemDefault, &destroyed);
    EXPECT_EQ(record->GetRefCount(), 1);
    EXPECT_EQ(record->GetMemoryLabel(), kMemDefault);
    record->AddRef();
    record->Release();
    EXPECT_FALSE(destroyed);
    record->Release();
    EXPECT_TRUE(destroyed);
}
