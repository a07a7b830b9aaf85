/*
 * Checks three small value and ownership types: a UTF-16 string that either owns its units or
 * borrows them, a timestamp packed into bit fields, and a reference-counted base that destroys
 * itself. The string tests compare pointers as well as contents, because sharing and copying would
 * otherwise look the same.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Types/DateTime.h"
#include "Runtime/Foundation/Types/UTF16String.h"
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
    // Equal units at different addresses show a deep copy; the length of 4 units is 8 bytes for
    // memcmp.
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
    // Starts with an owned buffer, so the borrow also has to switch ownership off.
    UTF16String text("owned first");
    text.SetFromManagedString(units, 2);
    EXPECT_EQ(text.text(), units);
    EXPECT_EQ(text.length(), 2);
    EXPECT_FALSE(text.owns());
    // A null source overrides the given length of 5.
    text.SetFromManagedString(nullptr, 5);
    EXPECT_EQ(text.text(), nullptr);
    EXPECT_EQ(text.length(), 0);
}

TEST(DateTime, PacksSecondsIntoItsFields)
{
    DateTime zero;
    EXPECT_EQ(zero.highSeconds, 0);
    EXPECT_EQ(zero.lowSeconds, 0u);

    // Bits 32 to 47 (0x1234) go to highSeconds and the low 32 bits (0x56789ABC) to lowSeconds.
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
    // Reports destruction through a flag outside the object, which stays readable once the record
    // is gone.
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
    // The count goes from 1 to 2 and back to 1, so only the later second Release destroys the
    // record.
    record->AddRef();
    record->Release();
    EXPECT_FALSE(destroyed);
    record->Release();
    EXPECT_TRUE(destroyed);
}
